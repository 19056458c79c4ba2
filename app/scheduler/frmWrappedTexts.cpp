#include "scheduler/frmWrappedTexts.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

WrappedTextsFit::WrappedTextsFit(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

int WrappedTextsFit::neededHeight(int width) const
{
    QLayout* layout = m_window->layout();
    if (!layout || !layout->hasHeightForWidth())
        return 0;
    return qMax(layout->totalHeightForWidth(width), layout->totalMinimumSize().height());
}

void WrappedTextsFit::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    if (QLayout* layout = m_window->layout())
        layout->activate();
    const int needed = neededHeight(m_window->width());
    if (needed > 0) {
        // As the window's own minimum, so that neither the layout nor the
        // user makes it lower than its texts at this width.
        if (m_window->minimumHeight() != needed)
            m_window->setMinimumHeight(needed);
        if (m_window->height() < needed)
            m_window->resize(m_window->width(), needed);
    }
    m_fitting = false;
}

bool WrappedTextsFit::eventFilter(QObject* watched, QEvent* event)
{
    // A new layout, each showing, and a new width (a narrower window
    // needs more lines, a wider one fewer).
    const QEvent::Type type = event->type();
    if (watched == m_window
        && (type == QEvent::LayoutRequest || type == QEvent::Show || type == QEvent::Resize))
        fit();
    return false;
}
