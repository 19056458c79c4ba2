#include "WheelRule.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>

namespace {

// Set on a box while the user's choice of it holds.
const char kChosen[] = "tessaviewWheelChosen";

// The box `object` is, or holds (a box's own line edit); null for anything
// else.
QWidget* boxOf(QObject* object)
{
    for (QObject* o = object; o; o = o->parent()) {
        if (qobject_cast<QComboBox*>(o) || qobject_cast<QAbstractSpinBox*>(o))
            return static_cast<QWidget*>(o);
        if (o != object || !o->isWidgetType())
            return nullptr;
    }
    return nullptr;
}

class WheelRule : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // A box would take the keyboard from the wheel itself, before
            // anyone could tell that the user did not choose it.
            if (QWidget* box = boxOf(watched); box == watched && box->focusPolicy() == Qt::WheelFocus)
                box->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::FocusIn:
            if (QWidget* box = boxOf(watched)) {
                switch (static_cast<QFocusEvent*>(event)->reason()) {
                case Qt::MouseFocusReason:
                case Qt::TabFocusReason:
                case Qt::BacktabFocusReason:
                case Qt::ShortcutFocusReason:
                    box->setProperty(kChosen, true);
                    break;
                case Qt::ActiveWindowFocusReason:
                case Qt::PopupFocusReason:
                case Qt::MenuBarFocusReason:
                    // The keyboard comes back to where it was.
                    break;
                default:
                    box->setProperty(kChosen, false);
                    break;
                }
            }
            break;
        case QEvent::MouseButtonPress:
            // A click on a box that has the keyboard already chooses it too.
            if (QWidget* box = boxOf(watched); box && box->hasFocus())
                box->setProperty(kChosen, true);
            break;
        case QEvent::FocusOut:
            if (QWidget* box = boxOf(watched)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                    && reason != Qt::MenuBarFocusReason)
                    box->setProperty(kChosen, false);
            }
            break;
        case QEvent::Wheel:
            if (QWidget* box = boxOf(watched); box == watched && !(box->hasFocus() && box->property(kChosen).toBool())) {
                // Ignored, it goes on to the box's parents.
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void InstallWheelRule()
{
    static QPointer<WheelRule> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new WheelRule(app);
    app->installEventFilter(installed);
}
