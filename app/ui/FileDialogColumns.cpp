/*
 * Hooks an event filter onto a file dialog so that, on each show, the detail view's date column
 * widens to the widest short date of the locale. The dialog then grows by the width its columns
 * lack.
 */
#include "ui/FileDialogColumns.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int kDateColumn = 3;

// The width of the widest date the dialog's list shows (the file system
// model's short form in the system's locale), with the room a cell keeps.
int widestDate(const QTreeView& view)
{
    const QFontMetrics metrics(view.font());
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        // Day 28 and a late time give two-digit fields in every month; all twelve months are tried
        // because their names differ in length.
        const QDateTime date(QDate(2000, month, 28), QTime(23, 58, 58));
        widest = std::max(widest, metrics.horizontalAdvance(QLocale::system().toString(date, QLocale::ShortFormat)));
    }
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return widest + 2 * margin + metrics.averageCharWidth();
}

class WholeDates : public QObject
{
public:
    // Parented to the dialog, so it is deleted with it.
    explicit WholeDates(QFileDialog& dialog) : QObject(&dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            widen(*static_cast<QFileDialog*>(watched));
        // Returning false lets the show go on as usual.
        return false;
    }

private:
    static void widen(QFileDialog& dialog)
    {
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        // Without that view or a fourth column, nothing changes.
        if (!view)
            return;
        QHeaderView* header = view->header();
        if (header->count() <= kDateColumn)
            return;
        // Never narrows the column below its present size.
        const int date = std::max(header->sectionSize(kDateColumn), widestDate(*view));
        header->resizeSection(kDateColumn, date);
        int columns = date;
        for (int i = 0; i < kDateColumn; ++i)
            columns += header->isSectionHidden(i) ? 0 : header->sectionSize(i);
        // Room for the scroll bar a long folder brings.
        if (!view->verticalScrollBar()->isVisible())
            columns += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        // Example: columns needing 700 pixels in a 600-pixel viewport grow the dialog by 100,
        // capped at the screen's width and never below its present width.
        const int missing = columns - view->viewport()->width();
        if (missing <= 0)
            return;
        int width = dialog.width() + missing;
        if (const QScreen* screen = dialog.screen())
            width = std::min(width, screen->availableGeometry().width());
        dialog.resize(std::max(width, dialog.width()), dialog.height());
    }
};

} // namespace

void ShowWholeDates(QFileDialog& dialog)
{
    new WholeDates(dialog);
}
