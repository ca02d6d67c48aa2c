/*
 * A table-like list view built on QAbstractItemView with its own horizontal QHeaderView: the
 * columns are the header's sections, and every row has the same height, m_rowHeight, so a row's
 * place follows from its number and contentHeight is the row count times that height. The vertical
 * position is a 64-bit pixel offset, m_verticalOffset, which offsetFromScrollBar derives from the
 * scroll bar; clampToInt saturates each conversion to the int that Qt wants. updateGeometries puts
 * the header above the viewport and sets both scroll ranges, while scrollContentsBy, scrollTo and
 * columnCountChanged keep the header's offset and m_verticalOffset in step with the bars. Column
 * resizes, row insertions and row removals are batched into one relayout per event-loop turn, and
 * a divider drag on the header holds back the range change until the button is released.
 */
#include "ResultsView.h"

#include "ResultsViewAccessible.h"

#include <QAccessible>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace rw {

namespace {

// Saturates instead of wrapping: 300 million rows of 20 px give 6,000,000,000 px, which becomes
// INT_MAX rather than a negative number.
int clampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

ResultsView::ResultsView(QWidget *parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this)),
      // Rows as compact as a report-style list's.
      m_rowHeight(fontMetrics().height() + 6) {
    // The header as a table view sets it up; clicking a caption selects nothing when whole rows are picked.
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(true);
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        // A drag resizes a column many times between two paints: the scroll range follows once per turn.
        if (m_columnResizeTimer == 0)
            m_columnResizeTimer = startTimer(0);
    });
    // The filter sees presses on the header, so that eventFilter can tell a divider drag from a
    // click on a caption.
    m_header->viewport()->installEventFilter(this);
    // Columns added or removed relayout at once and realign the header with the horizontal bar.
    connect(m_header, &QHeaderView::sectionCountChanged, this, &ResultsView::columnCountChanged);
    // A double click on a divider fits that column to its contents through sizeHintForColumn.
    connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this, &ResultsView::resizeColumnToContents);
    connect(m_header, &QHeaderView::geometriesChanged, this, &ResultsView::updateGeometries);
    // Tab moves from cell to cell, as in a table.
    setTabKeyNavigation(true);
    serveResultsViewAccessibility();
}

ResultsView::~ResultsView() {
    // The header outlives this part of the list (QWidget deletes its children later) and may still signal
    // while it goes: nothing of it may reach a list that is half gone.
    disconnect(m_header, nullptr, this, nullptr);
    m_header->viewport()->removeEventFilter(this);
    // The model's rowsRemoved link, made in setModel, goes as well.
    disconnect(m_rowsRemoved);
}

// The header gets the model before the base view does, so its sections match the columns when the
// view resets. The rowsRemoved link moves from the old model to the new one, and a null model gets
// no link.
void ResultsView::setModel(QAbstractItemModel *model) {
    // Setting the same model again changes nothing and keeps the existing link.
    if (model == this->model())
        return;
    disconnect(m_rowsRemoved);
    m_header->setModel(model);
    QAbstractItemView::setModel(model);
    if (model)
        m_rowsRemoved =
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleDelayedItemsLayout(); });
}

void ResultsView::setSelectionModel(QItemSelectionModel *selectionModel) {
    // Header and list share one selection model, so that the highlighted captions follow the
    // selected cells.
    m_header->setSelectionModel(selectionModel);
    QAbstractItemView::setSelectionModel(selectionModel);
}

void ResultsView::setRowHeight(int height) {
    // Heights below 1 become 1, which keeps the divisions by m_rowHeight in rowAtContent and
    // updateGeometries away from zero.
    height = std::max(1, height);
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    updateGeometries();
    viewport()->update();
}

int ResultsView::columnWidth(int column) const {
    return m_header->sectionSize(column);
}

void ResultsView::setColumnWidth(int column, int width) {
    m_header->resizeSection(column, width);
}

int ResultsView::rowAt(int y) const {
    // y is in viewport pixels. Adding the offset turns it into a content position before it is
    // divided by the row height.
    return rowAtContent(m_verticalOffset + y);
}

int ResultsView::columnAt(int x) const {
    return m_header->logicalIndexAt(x);
}

int ResultsView::rowViewportPosition(int row) const {
    // Rows far out of view give positions well outside the viewport. The clamp keeps them from
    // overflowing int.
    return clampToInt(rowTop(row) - m_verticalOffset);
}

int ResultsView::columnViewportPosition(int column) const {
    return m_header->sectionViewportPosition(column);
}

void ResultsView::setShowGrid(bool show) {
    if (m_showGrid == show)
        return;
    m_showGrid = show;
    viewport()->update();
}

int ResultsView::rowCount() const {
    const QAbstractItemModel *m = model();
    // Only the root's children are counted; the view shows one flat level.
    return m ? m->rowCount(rootIndex()) : 0;
}

qint64 ResultsView::contentHeight() const {
    // The product is taken in 64 bits, because millions of rows times the row height can pass
    // INT_MAX.
    return qint64(rowCount()) * m_rowHeight;
}

int ResultsView::rowAtContent(qint64 y) const {
    if (y < 0)
        return -1;
    // Example: with 20 px rows, y = 45 gives row 2. A negative y, or one past the last row, gives
    // -1, which callers read as no row.
    const qint64 row = y / m_rowHeight;
    return row < rowCount() ? int(row) : -1;
}

qint64 ResultsView::offsetFromScrollBar() const {
    const QScrollBar *bar = verticalScrollBar();
    // In per-pixel mode the bar's value is the offset itself. In per-item mode the value is a row
    // number, turned into pixels by rowTop.
    if (verticalScrollMode() == ScrollPerPixel)
        return bar->value();
    // At the end of the range the last row sits on the bottom edge, as a table's header puts it.
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        return std::max<qint64>(0, contentHeight() - viewport()->height());
    // Example for the end case above: 100 rows of 20 px in a 310 px viewport give a range that
    // ends at row 85, and the end case yields 2000 - 310 = 1690, so the last row's bottom meets
    // the viewport's bottom edge.
    return rowTop(bar->value());
}

QModelIndex ResultsView::indexAt(const QPoint &point) const {
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    // A point below the last row, past the last column or on no section gives an invalid index.
    if (row < 0 || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

QRect ResultsView::visualRect(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isIndexHidden(index))
        return {};
    // With the grid on, the cell is one pixel narrower and shorter, which leaves a free pixel line
    // for the grid that paintEvent draws at its right and bottom.
    const int grid = m_showGrid ? 1 : 0;
    return QRect(columnViewportPosition(index.column()), rowViewportPosition(index.row()),
                 columnWidth(index.column()) - grid, m_rowHeight - grid);
}

void ResultsView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isIndexHidden(index))
        return;

    const int viewportWidth = viewport()->width();
    const int horizontalPosition = m_header->sectionPosition(index.column());
    const int cellWidth = m_header->sectionSize(index.column());
    const int horizontalOffset = m_header->offset();
    // In per-item mode the horizontal bar counts shown columns, so the goal is the visual index of
    // the leftmost column to show.
    if (horizontalScrollMode() == ScrollPerItem) {
        int visual = m_header->visualIndex(index.column());
        const bool atLeft = horizontalPosition - horizontalOffset < 0;
        const bool atRight = horizontalPosition - horizontalOffset + cellWidth > viewportWidth;
        // Walks left from the target and adds column widths while they still fit in the room, so
        // the target ends at the right edge (or at the centre). Example: a 100 px target in a 300
        // px viewport, with 50, 90 and 80 px columns to its left (nearest first), moves back two
        // columns: 150 and 240 fit, but 320 does not.
        if (hint == PositionAtCenter || atRight) {
            const int room = hint == PositionAtCenter ? viewportWidth / 2 : viewportWidth;
            int x = cellWidth;
            while (visual > 0) {
                x += m_header->sectionSize(m_header->logicalIndex(visual - 1));
                if (x > room)
                    break;
                --visual;
            }
        }
        if (atRight || atLeft || hint == PositionAtCenter) {
            int hidden = 0;
            // Hidden columns before it are subtracted, because the bar has no place for them.
            for (int s = visual - 1; s >= 0 && m_header->sectionsHidden(); --s)
                hidden += m_header->isSectionHidden(m_header->logicalIndex(s)) ? 1 : 0;
            horizontalScrollBar()->setValue(visual - hidden);
        }
    } else if (hint == PositionAtCenter) {
        horizontalScrollBar()->setValue(horizontalPosition - (viewportWidth - cellWidth) / 2);
    } else if (horizontalPosition - horizontalOffset < 0 || cellWidth > viewportWidth) {
        horizontalScrollBar()->setValue(horizontalPosition);
    } else if (horizontalPosition - horizontalOffset + cellWidth > viewportWidth) {
        // A cell cut off on the right is scrolled until its right edge meets the viewport's right
        // edge.
        horizontalScrollBar()->setValue(horizontalPosition - viewportWidth + cellWidth);
    }

    const int viewportHeight = viewport()->height();
    const qint64 top = rowTop(index.row());
    // EnsureVisible turns into a concrete hint only when the row is cut off. A row above the top,
    // or taller than the viewport, goes to the top; a row below the bottom goes to the bottom. A
    // row fully in view leaves the vertical bar alone.
    if (top - m_verticalOffset < 0 || m_rowHeight > viewportHeight) {
        if (hint == EnsureVisible)
            hint = PositionAtTop;
    } else if (top - m_verticalOffset + m_rowHeight > viewportHeight) {
        if (hint == EnsureVisible)
            hint = PositionAtBottom;
    }
    if (verticalScrollMode() == ScrollPerItem) {
        int row = index.row();
        if (hint == PositionAtBottom || hint == PositionAtCenter) {
            // As many rows above it as fit in the room left.
            const int room = hint == PositionAtCenter ? viewportHeight / 2 : viewportHeight;
            // Example: 20 px rows, a 300 px viewport, and row 50 positioned at the bottom give
            // (300 - 20) / 20 = 14 rows above it, so the bar goes to row 36. Centred, the room is
            // 150, which gives 6 rows above and row 44.
            row = std::max(0, row - std::max(0, room - m_rowHeight) / m_rowHeight);
        }
        if (hint != EnsureVisible)
            verticalScrollBar()->setValue(row);
    } else if (hint == PositionAtTop) {
        verticalScrollBar()->setValue(clampToInt(top));
    } else if (hint == PositionAtBottom) {
        // Pixel mode puts the row's bottom on the viewport's bottom edge; the clamp guards the
        // 64-bit position.
        verticalScrollBar()->setValue(clampToInt(top - viewportHeight + m_rowHeight));
    } else if (hint == PositionAtCenter) {
        verticalScrollBar()->setValue(clampToInt(top - (viewportHeight - m_rowHeight) / 2));
    }
    update(index);
}

int ResultsView::sizeHintForColumn(int column) const {
    if (!model())
        return -1;
    ensurePolished();
    // The rows in view first, then alternately above and below them, up to the header's precision.
    const int precision = m_header->resizeContentsPrecision();
    const int rows = rowCount();
    const int top = std::max(0, rowAt(0));
    int bottom = rowAt(viewport()->height());
    // When the view is hidden, or when the rows end above the viewport's bottom, the measuring
    // runs on to the last row.
    if (!isVisible() || bottom == -1)
        bottom = rows - 1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    int processed = 0;
    const auto measure = [&](int row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
        ++processed;
    };
    int row = top;
    for (; row <= bottom; ++row) {
        measure(row);
        if (processed == precision)
            break;
    }
    int above = top;
    int below = row - 1;
    if (precision != 0) {
        while (processed != precision && (above > 0 || below < rows - 1)) {
            // Odd counts take a row above and even counts a row below. Either side carries on
            // alone once the other is used up.
            if ((processed % 2 && above > 0) || below == rows - 1)
                measure(--above);
            else
                measure(++below);
        }
    }
    // One pixel is added for the grid line that visualRect takes from each cell.
    return m_showGrid ? hint + 1 : hint;
}

void ResultsView::resizeColumnToContents(int column) {
    // The column never gets narrower than the header's own hint for its caption.
    m_header->resizeSection(column, std::max(sizeHintForColumn(column), m_header->sectionSizeHint(column)));
}

void ResultsView::reset() {
    QAbstractItemView::reset();
    // The hovered cell belongs to the old data, so it is dropped.
    m_hover = QPersistentModelIndex();
    scheduleDelayedItemsLayout();
}

int ResultsView::horizontalOffset() const {
    return m_header->offset();
}

int ResultsView::verticalOffset() const {
    return clampToInt(m_verticalOffset);
}

bool ResultsView::isIndexHidden(const QModelIndex &index) const {
    // Only columns can be hidden; every row counts as shown.
    return m_header->isSectionHidden(index.column());
}

void ResultsView::initViewItemOption(QStyleOptionViewItem *option) const {
    QAbstractItemView::initViewItemOption(option);
    // The selection highlight covers the whole cell, including any decoration.
    option->showDecorationSelected = true;
}

void ResultsView::updateGeometries() {
    // The flag stops re-entry while the margins and the scroll ranges are being changed below.
    if (m_inGeometries)
        return;
    m_inGeometries = true;

    int height = 0;
    if (!m_header->isHidden())
        height = std::min(std::max(m_header->minimumHeight(), m_header->sizeHint().height()),
                          m_header->maximumHeight());
    // The top margin makes room for the header, which is then placed in the strip just above the
    // viewport.
    setViewportMargins(0, height, 0, 0);
    const QRect vg = viewport()->geometry();
    m_header->setGeometry(vg.left(), vg.top() - height, vg.width(), height);
    // A hidden header gets no geometry change of its own, so its section layout is run by name
    // through its updateGeometries slot.
    if (m_header->isHidden())
        QMetaObject::invokeMethod(m_header, "updateGeometries");

    QSize size = viewport()->size();
    const QSize max = maximumViewportSize();
    const int horizontalLength = m_header->length();
    const qint64 verticalLength = contentHeight();
    // If all the content fits in the largest possible viewport, that size is used, so scroll bars
    // that appeared only for lack of room go away again.
    if (max.width() >= horizontalLength && max.height() >= verticalLength)
        size = max;

    const int columns = m_header->count();
    int columnsInViewport = 0;
    // Counts the shown columns that fit from the right end; that is how many the last horizontal
    // page holds.
    for (int width = 0, visual = columns - 1; visual >= 0; --visual) {
        const int column = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(column))
            continue;
        width += m_header->sectionSize(column);
        if (width > size.width())
            break;
        ++columnsInViewport;
    }
    columnsInViewport = std::max(columnsInViewport, 1);
    if (horizontalScrollMode() == ScrollPerItem) {
        const int shown = columns - m_header->hiddenSectionCount();
        // Example: with 10 shown columns of which the last 3 fit, the range is 0 to 7.
        horizontalScrollBar()->setRange(0, shown - columnsInViewport);
        horizontalScrollBar()->setPageStep(columnsInViewport);
        // When every shown column fits, the header goes back to its start.
        if (columnsInViewport >= shown)
            m_header->setOffset(0);
        horizontalScrollBar()->setSingleStep(1);
    } else {
        horizontalScrollBar()->setPageStep(size.width());
        horizontalScrollBar()->setRange(0, horizontalLength - size.width());
        horizontalScrollBar()->setSingleStep(std::max(size.width() / (columnsInViewport + 1), 2));
    }

    const int rows = rowCount();
    // At least 1 and never more than the row count. Example: 310 px of 20 px rows gives 15.
    const int rowsInViewport = std::max(1, int(std::min<qint64>(rows, size.height() / m_rowHeight)));
    if (verticalScrollMode() == ScrollPerItem) {
        verticalScrollBar()->setRange(0, rows - rowsInViewport);
        verticalScrollBar()->setPageStep(rowsInViewport);
        verticalScrollBar()->setSingleStep(1);
    } else {
        verticalScrollBar()->setPageStep(size.height());
        // The clamp keeps the maximum in int even when the content height passes INT_MAX.
        verticalScrollBar()->setRange(0, clampToInt(verticalLength - size.height()));
        verticalScrollBar()->setSingleStep(std::max(size.height() / (rowsInViewport + 1), 2));
    }
    // The range may have moved the rows under the view without a scroll.
    const qint64 offset = offsetFromScrollBar();
    if (offset != m_verticalOffset) {
        m_verticalOffset = offset;
        viewport()->update();
    }

    m_inGeometries = false;
    // The guard is lowered before the base class's own geometry update runs.
    QAbstractItemView::updateGeometries();
}

// Both offsets are worked out again from the bars rather than from dx and dy. dx and dy are then
// replaced with the real pixel distances for the base class's scroll of the viewport.
void ResultsView::scrollContentsBy(int dx, int dy) {
    if (isRightToLeft())
        dx = -dx;
    if (dx) {
        const int before = m_header->offset();
        const QScrollBar *bar = horizontalScrollBar();
        if (horizontalScrollMode() == ScrollPerPixel)
            m_header->setOffset(bar->value());
        else if (bar->maximum() > 0 && bar->value() == bar->maximum())
            m_header->setOffsetToLastSection();
        else
            m_header->setOffsetToSectionPosition(bar->value());
        if (horizontalScrollMode() == ScrollPerItem) {
            const int after = m_header->offset();
            dx = isRightToLeft() ? after - before : before - after;
        }
    }
    if (dy) {
        const qint64 before = m_verticalOffset;
        m_verticalOffset = offsetFromScrollBar();
        // Example: one row down in per-item mode with 20 px rows turns dy = -1 into -20.
        dy = clampToInt(before - m_verticalOffset);
    }
    QAbstractItemView::scrollContentsBy(dx, dy);
}

QSize ResultsView::viewportSizeHint() const {
    // The width of all columns by the height of all rows, plus the header's height when the header
    // is shown.
    return QSize(m_header->length(),
                 (m_header->isHidden() ? 0 : m_header->height()) + clampToInt(contentHeight()));
}

void ResultsView::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_columnResizeTimer) {
        // While the user drags a divider the scroll range stays as it was, as a table keeps it, so that a
        // scroll bar does not come and go under the drag; it follows when the button is let go.
        if (!m_draggingDivider) {
            killTimer(m_columnResizeTimer);
            m_columnResizeTimer = 0;
            updateGeometries();
        }
        // A zero-interval timer fires on every turn, so during a drag this repaints the resized
        // columns each turn while the range stays as it was.
        viewport()->update();
    }
    QAbstractItemView::timerEvent(event);
}

// Only records whether a left press landed on a divider that the user may drag. The event is then
// passed on to the base class's filter.
bool ResultsView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_header->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *press = static_cast<QMouseEvent *>(event);
            const int column = dividerAt(press->position().toPoint().x());
            m_draggingDivider = press->button() == Qt::LeftButton && column >= 0 &&
                                m_header->sectionResizeMode(column) == QHeaderView::Interactive;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Any button release ends the drag state.
            m_draggingDivider = false;
        }
    }
    return QAbstractItemView::eventFilter(watched, event);
}

// Returns the logical column whose trailing edge is under x, or -1. Example: with a grip of 4 px
// and a section from 100 to 200, x = 198 gives that column, x = 102 gives the nearest shown column
// before it, and x = 150 gives -1.
int ResultsView::dividerAt(int x) const {
    // The header's own reach for a divider: the grip margin on either side of a section's edge.
    const int visual = m_header->visualIndexAt(x);
    if (visual < 0)
        return -1;
    const int column = m_header->logicalIndex(visual);
    const int start = m_header->sectionViewportPosition(column);
    const int grip = m_header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, m_header);
    bool atStart = x < start + grip;
    bool atEnd = x > start + m_header->sectionSize(column) - grip;
    if (isRightToLeft())
        std::swap(atStart, atEnd);
    if (atEnd)
        return column;
    if (!atStart)
        return -1;
    // A section's leading edge is the trailing edge of the nearest shown column before it; before
    // the first column there is none.
    for (int before = visual - 1; before >= 0; --before)
        if (!m_header->isSectionHidden(m_header->logicalIndex(before)))
            return m_header->logicalIndex(before);
    return -1;
}

void ResultsView::rowsInserted(const QModelIndex &parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // Only the scroll range changes; it follows once per turn of the event loop however many batches come.
    scheduleDelayedItemsLayout();
}

void ResultsView::columnCountChanged() {
    updateGeometries();
    // Per item, the bar's value is a section number; per pixel, it is the header's pixel offset.
    if (horizontalScrollMode() == ScrollPerItem)
        m_header->setOffsetToSectionPosition(horizontalScrollBar()->value());
    else
        m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

int ResultsView::accessibleChild(const QModelIndex &index) const {
    return accessibleCellNumber(index.row(), index.column(), m_header->count());
}

void ResultsView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    // The screen reader hears of the new current cell only while accessibility is active and the
    // cell is valid.
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(accessibleChild(current));
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void ResultsView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    if (QAccessible::isActive()) {
        // The first cell of each change, as a table tells it; listing a million-row range cell by cell would
        // hold the window.
        if (!selected.isEmpty() && selected.first().isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(accessibleChild(selected.first().topLeft()));
            QAccessible::updateAccessibility(&event);
        }
        if (!deselected.isEmpty() && deselected.first().isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(accessibleChild(deselected.first().topLeft()));
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace rw
