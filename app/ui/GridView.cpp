/*
 * Adds styling roles to the grid's model and keeps a table view and the FlexGrid's current row in
 * step both ways. Grid changes (current cell, reset, inserted or removed rows) call
 * showGridSelection, which moves the view's selection. User moves go through viewRowChanged, which
 * leaveRow may veto and which otherwise sets the grid's row. The shared m_syncing flag stops each
 * direction from echoing into the other. Column widths are kept in twips, and the stretching
 * columns are recomputed on resize.
 */
#include "GridView.h"

#include "core/Globals.h"
#include "jobs/GridSetup.h"
#include "ui/MainFormLayout.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QStyle>

namespace {

bool centredColumn(int column)
{
    switch (column) {
    case todocol::Number:
    case todocol::Do:
    case todocol::InputType:
    case todocol::InputTypeName:
    case todocol::OutputType:
    case todocol::OutputTypeName:
    case todocol::Pass:
        return true;
    default:
        return false;
    }
}

// The application font, bold except in East Asian locales; used for the "*" row and the header.
QFont boldFont()
{
    QFont font = QApplication::font();
    // Bold type is not used for East Asian scripts.
    font.setBold(!G_bEastAsianLocale);
    return font;
}

} // namespace

StyledFlexGridModel::StyledFlexGridModel(FlexGrid& grid, QObject* parent)
    : FlexGridModel(grid, parent)
{
}

// Invalid indexes get nothing; roles not handled here fall through to FlexGridModel.
QVariant StyledFlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int column = index.column();
    const bool pass = column == todocol::Pass;
    switch (role) {
    case Qt::TextAlignmentRole:
        if (centredColumn(column))
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // Paths and reasons are cut in the middle where the column is too
        // narrow: the tip shows them whole.
        if (column == todocol::Input || column == todocol::Output || column == todocol::Status) {
            const QString text = FlexGridModel::data(index, Qt::DisplayRole).toString();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        return QVariant();
    case Qt::FontRole:
        // The new-task row stands out.
        if (const_cast<StyledFlexGridModel*>(this)->grid().TextMatrix(gridRow(index.row()), todocol::Number)
            == QLatin1String("*"))
            return boldFont();
        return QVariant();
    case Qt::DecorationRole:
    case Qt::ForegroundRole: {
        // Only the pass column's "+" and "-" marks get a colour and an icon; any other text shows
        // plain.
        if (!pass)
            return QVariant();
        const QString mark = FlexGridModel::data(index, Qt::DisplayRole).toString();
        if (mark != QLatin1String("+") && mark != QLatin1String("-"))
            return QVariant();
        if (role == Qt::ForegroundRole)
            return QBrush(mark == QLatin1String("+") ? Qt::darkGreen : Qt::red);
        return QApplication::style()->standardIcon(mark == QLatin1String("+") ? QStyle::SP_DialogApplyButton
                                                                              : QStyle::SP_DialogCancelButton);
    }
    default:
        return FlexGridModel::data(index, role);
    }
}

// Horizontal headers are bold and centred; vertical ones keep the base model's data.
QVariant StyledFlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::FontRole)
        return boldFont();
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return FlexGridModel::headerData(section, orientation, role);
}

FlexGridView::FlexGridView(FlexGrid& grid, QWidget* parent)
    : QTableView(parent)
    , m_grid(grid)
    , m_model(new StyledFlexGridModel(grid, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // A path too long for its column keeps its start and its end, the
    // file's name.
    setTextElideMode(Qt::ElideMiddle);
    setAlternatingRowColors(true);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Row height is the font's line height plus 8 pixels; setMinimumRows counts in this height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // Every grid change that can move or drop the current row re-syncs the view's selection.
    connect(m_model, &FlexGridModel::currentCellChanged, this, &FlexGridView::showGridSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FlexGridView::showGridSelection);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &FlexGridView::showGridSelection);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FlexGridView::showGridSelection);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewRowChanged(current); });
    // A user dragging a column edge re-shares the stretching columns; layoutColumns itself resizes
    // sections, hence its m_layingOut guard.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { layoutColumns(); });
    showGridSelection();
}

void FlexGridView::setColumnWidthTwips(int column, int twips)
{
    // Zero or less hides the column and leaves its stored placement as it was.
    if (twips <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    // The placement kept with the pixels lets a width not changed since read back in the twips it
    // was set with.
    const PlacedTwips placed = PlacedTwips::place(twips, logicalDpiX());
    m_placedWidths.insert(column, placed);
    setColumnWidth(column, placed.pixels);
}

int FlexGridView::columnWidthTwips(int column) const
{
    if (isColumnHidden(column))
        return 0;
    // A column never set here reads through a default PlacedTwips.
    return m_placedWidths.value(column).twipsOf(columnWidth(column), logicalDpiX());
}

int FlexGridView::widthTwips() const
{
    return PixelsToTwips(width(), logicalDpiX());
}

void FlexGridView::layoutColumns()
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    const bool toDo = m_stretch == Stretch::ToDoFileColumns;
    double fixed = 0;
    if (toDo) {
        for (int c : kToDoKeptColumns)
            fixed += columnWidthTwips(c);
        // Both file columns take the same share, at least 1 twip, since a width of 0 or less would
        // hide them.
        if (const std::optional<int> width = ToDoFileColumnWidth(widthTwips(), fixed)) {
            setColumnWidthTwips(todocol::Input, std::max(*width, 1));
            setColumnWidthTwips(todocol::Output, std::max(*width, 1));
        }
        for (int c : kToDoHiddenColumns)
            setColumnHidden(c, true);
    } else {
        for (int c : kLogKeptColumns)
            fixed += columnWidthTwips(c);
        if (const std::optional<int> width = LogStatusColumnWidth(widthTwips(), fixed))
            setColumnWidthTwips(todocol::Status, std::max(*width, 1));
        for (int c : kLogHiddenColumns)
            setColumnHidden(c, true);
    }
    m_layingOut = false;
}

void FlexGridView::setLastRowHidden(bool hidden)
{
    m_lastRowHidden = hidden;
    // Turning hiding off shows every row again, including the one hidden before.
    if (!hidden)
        for (int row = 0; row < m_model->rowCount(); ++row)
            setRowHidden(row, false);
    showGridSelection();
}

void FlexGridView::hideLastRow()
{
    // Rows come and go just before the last one, whose place moves with
    // it; a grid set up anew shows every row.
    const int last = m_model->rowCount() - 1;
    // Example: the grid grew from 5 to 6 rows; row 4, hidden as the old last row, is shown, and
    // row 5 is hidden.
    if (last >= 1 && isRowHidden(last - 1))
        setRowHidden(last - 1, false);
    if (last >= 0 && !isRowHidden(last))
        setRowHidden(last, true);
}

void FlexGridView::setMinimumRows(int rows)
{
    m_minimumRows = rows;
    // Makes the layout ask minimumSizeHint again.
    updateGeometry();
}

QSize FlexGridView::minimumSizeHint() const
{
    QSize size = QTableView::minimumSizeHint();
    if (m_minimumRows > 0) {
        const int rows = m_minimumRows * verticalHeader()->defaultSectionSize();
        // Example: 3 rows of 24 pixels need 72 plus the header and both frame edges.
        size.setHeight(std::max(size.height(), 2 * frameWidth() + horizontalHeader()->sizeHint().height() + rows));
    }
    return size;
}

// Acts on release, not press, and skips auto-repeat, so holding Ctrl+U moves once; every other key
// goes to QTableView.
void FlexGridView::keyReleaseEvent(QKeyEvent* event)
{
    // Exactly Ctrl: Ctrl+Shift+U and the like do nothing.
    if (event->modifiers() == Qt::ControlModifier && !event->isAutoRepeat()) {
        if (event->key() == Qt::Key_U) {
            emit moveUpKey();
            return;
        }
        if (event->key() == Qt::Key_D) {
            emit moveDownKey();
            return;
        }
    }
    QTableView::keyReleaseEvent(event);
}

void FlexGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Column shares depend on the view's width, so they are recomputed on every resize.
    layoutColumns();
    // The grid changes height as the editor changes panels: the current
    // row stays in view.
    if (event->size().height() != event->oldSize().height() && currentIndex().isValid())
        scrollTo(currentIndex());
}

void FlexGridView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The view moves its current cell off the rows going; where the grid's
    // current row goes is the grid's to say, and the view follows it after.
    const bool syncing = m_syncing;
    // The previous value is restored, not cleared, so a removal during a sync stays inside it.
    m_syncing = true;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
    m_syncing = syncing;
}

void FlexGridView::showGridSelection()
{
    // Setting the current index below fires currentRowChanged; m_syncing keeps viewRowChanged from
    // writing it back to the grid.
    if (m_syncing)
        return;
    m_syncing = true;
    if (m_lastRowHidden)
        hideLastRow();
    const int row = m_grid.Row();
    if (m_lastRowHidden && row == m_grid.Rows() - 1) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        scrollToBottom();
    } else if (row >= m_grid.FixedRows() && row < m_grid.Rows()) {
        const QModelIndex index = m_model->index(FlexGridModel::modelRow(row), firstShownColumn());
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The view will not scroll to a cell of a hidden column.
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

int FlexGridView::firstShownColumn() const
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        if (!isColumnHidden(column))
            return column;
    // With every column hidden, column 0 is used.
    return 0;
}

void FlexGridView::viewRowChanged(const QModelIndex& current)
{
    if (m_syncing || !current.isValid())
        return;
    const int row = FlexGridModel::gridRow(current.row());
    const int from = m_grid.Row();
    // leaveRow is asked only for a real change of row; a refusal leaves the grid where it was and
    // restores the view's selection.
    if (from != row && leaveRow && !leaveRow(from)) {
        // Once the click that moved has been handled too.
        showGridSelection();
        QTimer::singleShot(0, this, &FlexGridView::showGridSelection);
        return;
    }
    m_syncing = true;
    // Any currentCellChanged the grid sends from setRow finds m_syncing set and is ignored;
    // rowEntered then goes out with the grid already on the row.
    m_grid.setRow(row);
    m_syncing = false;
    emit rowEntered(row);
}
