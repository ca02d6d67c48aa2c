/*
 * The widget side of the text box: it sets up the scroll area, hands edits, caret, clipboard and
 * history calls to m_control, and is called back by it (applied, caretMoved, historyChanged,
 * showPreedit) to lay rows out again, repaint and send its signals. The view is m_top, the row at
 * the top, with m_topOffset, the pixels of that row above the view. Painting, caret checks and
 * visitRows all walk the rows from m_top through walkView, and spanRect turns positions in a row
 * into rectangles. A new store resets m_top and its offset; a resize or font change keeps m_top's
 * unit and sets its line and the offset to zero.
 */
#include "TextEditor.h"

#include "MarkSource.h"
#include "TextControl.h"
#include "TextDrag.h"
#include "TextEditorAccessible.h"
#include "TextRenderer.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>

namespace rw {

// The layout gets its font and width before the first updateScrollBar call; with the horizontal
// bar off, rows are wrapped to layoutWidth instead of scrolled sideways.
TextEditor::TextEditor(QWidget *parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    m_layout.setFont(font());
    m_layout.setWidth(layoutWidth());
    updateScrollBar();
    serveAccessibility(this);
    m_drag = new TextDrag(this);
}

TextEditor::~TextEditor() = default;

// ---- content ----

QString TextEditor::toPlainText() const {
    return store().toPlain();
}

void TextEditor::setPlainText(const QString &text) {
    setStore(TextStore(text)); // shared: a text with "\r" is copied once
}

// The top row and its offset are reset before the control takes the new store, since the old top
// row may not exist in the new text.
void TextEditor::setStore(TextStore text) {
    m_top = {};
    m_topOffset = 0;
    m_control.setStore(std::move(text));
    emit textReplaced();
}

// ---- cursor and selection ----

void TextEditor::setCursorPosition(qsizetype position, bool keepAnchor) {
    m_control.moveCursor(position, keepAnchor);
}

void TextEditor::setSelection(qsizetype anchor, qsizetype position) {
    m_control.setSelection(anchor, position);
}

void TextEditor::selectAll() {
    setSelection(0, size());
}

// Signals go out only for what changed. Example: before is position 5, anchor 2, and now both are
// 5: the cursor did not move, so no cursorPositionChanged; a selection existed and its start went
// from 2 to 5, so selectionChanged; and the selection is gone, so copyAvailable(false).
void TextEditor::caretMoved(Caret before) {
    const qsizetype oldCursor = before.position, oldAnchor = before.anchor;
    if (oldCursor != cursorPosition())
        showPreedit(); // the preedit goes with the caret
    ensureCursorVisible();
    restartBlink();
    viewport()->update();
    const bool hadSelection = oldCursor != oldAnchor;
    if (oldCursor != cursorPosition())
        emit cursorPositionChanged();
    // A bare caret moving from 3 to 7 had no selection and has none, so it sends no
    // selectionChanged.
    if ((hadSelection || hasSelection()) && (std::min(oldCursor, oldAnchor) != selectionStart() ||
                                             std::max(oldCursor, oldAnchor) != selectionEnd()))
        emit selectionChanged();
    if (hadSelection != hasSelection())
        emit copyAvailable(hasSelection());
}

void TextEditor::historyChanged(bool hadUndo, bool hadRedo) {
    // Each signal is sent only when its availability flips.
    if (hadUndo != isUndoAvailable())
        emit undoAvailable(isUndoAvailable());
    if (hadRedo != isRedoAvailable())
        emit redoAvailable(isRedoAvailable());
}

void TextEditor::showPreedit() {
    // The preedit is laid out into the caret's row, which can change the rows, so keepTopInPiece
    // follows.
    m_layout.setPreedit(cursorPosition(), m_control.preedit(), m_control.preeditFormats());
    keepTopInPiece();
}

void TextEditor::ensureCursorVisible() {
    const Row row = m_layout.rowOf(cursorPosition());
    qreal y = 0;
    // A row above the view, or the top row showing only in part, becomes the top row with no
    // offset.
    if (row < m_top || (row == m_top && m_topOffset > 0)) {
        setTop(row);
        return;
    }
    if (rowInView(row, &y))
        return;
    // Below the view: put the row on the bottom line.
    setTop(topShowingAtBottom(row, 0));
}

TextEditor::Row TextEditor::topShowingAtBottom(Row row, qreal slack) const {
    // Walks back up from row a viewport's height.
    const qreal height = viewport()->height() - 2 * kMargin;
    Row top = row;
    qreal used = m_layout.rowHeight(row);
    for (;;) {
        const Row above = m_layout.previousRow(top);
        // previousRow gives back the same row at the first row of the text: the walk stops there.
        if (above == top)
            break;
        const qreal h = m_layout.rowHeight(above);
        if (used + h > height + slack)
            break;
        used += h;
        top = above;
    }
    return top;
}

void TextEditor::walkView(const PieceLayout::RowVisitor &visit) const {
    // The walk starts at kMargin minus the offset, so a top row scrolled in part begins above the
    // viewport.
    m_layout.walk(m_top, kMargin - m_topOffset, viewport()->height(), visit);
}

// Whether row is wholly in view; y gets its top in viewport coordinates.
bool TextEditor::rowInView(Row row, qreal *y) const {
    if (row < m_top || (row == m_top && m_topOffset > 0))
        return false;
    // A row counts as in view only if it ends above the bottom margin.
    const qreal bottom = viewport()->height() - kMargin;
    bool found = false;
    walkView([&](const PieceLayout::RowView &r) {
        // Rows before the target keep the walk going; at the target, or once past it, the walk
        // stops.
        if (r.row != row)
            return r.row < row;
        *y = r.y;
        // Half a pixel of slack keeps rounding in fractional row heights from counting a fitting
        // row as cut off.
        found = r.y + r.line.height() <= bottom + 0.5;
        return false;
    });
    return found;
}

std::optional<QRectF> TextEditor::spanRect(const PieceLayout::RowView &row, qsizetype from,
                                           qsizetype to) const {
    const PieceLayout::Piece &p = row.piece;
    const qsizetype rowStart = row.start(), rowEnd = row.end();
    const auto x = [&](qsizetype position) {
        // layoutPosition maps a text position into the row's piece layout, for its unit, before
        // cursorToX reads its x.
        return row.line.cursorToX(m_layout.layoutPosition(p, row.row.unit, position));
    };
    if (from == to) {
        // A position at a wrap is on the later row; at a long line's piece boundary, on the later piece.
        if (from < rowStart || from > rowEnd || (from == rowEnd && !row.lastOfPiece()))
            return std::nullopt;
        return QRectF(kMargin + x(from), row.y, 0, row.line.height());
    }
    // The range is clipped to the row: for a row [10, 20) and from 5, to 15, a is 10 and b is 15.
    const qsizetype a = std::max(from, rowStart), b = std::min(to, rowEnd);
    if (b <= a)
        return std::nullopt;
    const qreal x1 = x(a), x2 = x(b);
    // std::min and std::abs keep the width positive should x(b) lie left of x(a).
    return QRectF(kMargin + std::min(x1, x2), row.y, std::abs(x2 - x1), row.line.height());
}

// ---- painting ----

void TextEditor::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    TextRenderer::Frame frame;
    frame.clip = event->rect();
    frame.palette = palette();
    frame.left = kMargin;
    frame.selectionStart = selectionStart();
    frame.selectionEnd = selectionEnd();
    // The caret is drawn only when shown, and while a preedit is open only if it asks to show the
    // caret.
    if (cursorShown() && (m_control.preedit().isEmpty() || m_control.preeditCaretShown())) {
        frame.caret = cursorPosition();
        frame.preeditCaret = m_control.preeditCaret();
    }
    frame.dropCaret = m_dropCaret;
    // The placeholder shows only in an empty box with no preedit; its rectangle keeps the left,
    // top and right margins.
    if (size() == 0 && m_control.preedit().isEmpty()) {
        frame.placeholder = m_placeholder;
        frame.placeholderRect = viewport()->rect().adjusted(int(kMargin), int(kMargin), -int(kMargin), 0);
    }
    TextRenderer::paint(
        painter, m_layout, frame, [this](const PieceLayout::RowVisitor &visit) { walkView(visit); },
        [this](const PieceLayout::RowView &row, qsizetype from, qsizetype to) {
            return spanRect(row, from, to);
        },
        m_markSources);
}

void TextEditor::addMarkSource(const MarkSource *source) {
    m_markSources.push_back(source);
    viewport()->update();
}

void TextEditor::removeMarkSource(const MarkSource *source) {
    // std::erase removes every copy of the pointer in the list.
    std::erase(m_markSources, source);
    viewport()->update();
}

void TextEditor::setDropCaret(qsizetype position) {
    // Only a change repaints; -1 draws no drop caret.
    if (position == m_dropCaret)
        return;
    m_dropCaret = position;
    viewport()->update();
}

bool TextEditor::cursorShown() const {
    return hasFocus() && m_blinkOn && !isReadOnly();
}

// Each blink phase is half the platform's flash time: 1000 ms gives a toggle each 500 ms. A time
// of zero or less, or no focus, stops the timer and leaves the caret on.
void TextEditor::restartBlink() {
    m_blinkOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void TextEditor::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_blink.timerId()) {
        m_blinkOn = !m_blinkOn;
        // Only the caret's rectangle, widened by two pixels each side, is repainted.
        viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TextEditor::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    m_layout.setWidth(layoutWidth());
    // Rows are laid out again at the new width: the view starts at the top piece's first row.
    m_top = {m_top.unit, 0};
    m_topOffset = 0;
    updateScrollBar();
    emit viewChanged();
}

void TextEditor::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_layout.setFont(font());
        // As on a resize, the rows are laid out again, so the view starts at the first row of the
        // top's piece.
        m_top.line = 0;
        m_topOffset = 0;
        updateScrollBar();
        viewport()->update();
    }
}

// ---- editing ----

void TextEditor::setReadOnly(bool readOnly) {
    if (isReadOnly() == readOnly)
        return;
    m_control.setReadOnly(readOnly);
    // A read-only box takes no input method and shows an arrow instead of the text beam.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->setCursor(readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
    viewport()->update();
    emit readOnlyChanged(readOnly);
}

void TextEditor::insertPlainText(const QString &text) {
    insertPiece(TextPiece(text));
}

void TextEditor::insertPiece(const TextPiece &text) {
    // The selection is replaced; with none, start equals end and the text is inserted at the
    // caret.
    m_control.edit(selectionStart(), selectionEnd() - selectionStart(), text, EditKind::Block);
}

void TextEditor::replaceRange(qsizetype position, qsizetype length, const QString &text) {
    if (isReadOnly())
        return;
    // Clamping keeps the range in the text: with size 10, position 12 and length 5 become 10 and
    // 0, an insert at the end; a negative length becomes 0.
    position = std::clamp<qsizetype>(position, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - position);
    m_control.edit(position, length, TextPiece(text), EditKind::Block);
}

void TextEditor::moveRange(qsizetype from, qsizetype length, qsizetype to) {
    m_control.moveRange(from, length, to);
}

void TextEditor::applied(const TextChange &change) {
    m_layout.changed(change);
    // After text is removed the top's unit may no longer exist: the view then starts at the first
    // row of the last unit.
    if (m_top.unit >= m_layout.unitCount()) {
        m_top = {m_layout.unitCount() - 1, 0};
        m_topOffset = 0;
    }
    keepTopInPiece();
    updateScrollBar();
    viewport()->update();
    emit contentsChange(change.position, change.removed, change.added);
    emit textChanged();
    emit viewChanged();
}

void TextEditor::undo() {
    m_control.undo();
}

void TextEditor::redo() {
    m_control.redo();
}

void TextEditor::cut() {
    m_control.cut();
}

void TextEditor::copy() const {
    m_control.copy();
}

void TextEditor::paste() {
    m_control.paste();
}

void TextEditor::clear() {
    setPlainText(QString());
}

MarkList &TextEditor::marks(int layer) {
    return m_control.document().marks(layer);
}

void TextEditor::setMarkFormat(int layer, MarkList::Kind kind, const QTextCharFormat &format) {
    m_control.document().marks(layer);
    m_layout.setMarkFormat(layer, kind, format);
    marksChanged();
}

void TextEditor::marksChanged() {
    // Every mark may have changed: the whole text, 0 to size, is laid out again.
    marksChanged(0, size());
}

void TextEditor::marksChanged(qsizetype from, qsizetype to) {
    // The marks are formats of the layouts: the pieces they lie on are laid out again.
    m_layout.marksChanged(from, to);
    keepTopInPiece();
    viewport()->update();
}

void TextEditor::visitRows(qsizetype from, qsizetype to, const RowVisit &visit) const {
    walkView([&](const PieceLayout::RowView &row) {
        // A row starting past to, and every row below it, holds none of the range, so the walk
        // stops.
        if (row.start() > to)
            return false;
        const std::optional<QRectF> rect = spanRect(row, from, to);
        // A row with none of the range is passed over and the walk goes on.
        if (!rect)
            return true;
        // The visit gets the range clipped to this row; an empty range stays empty at from.
        return visit(std::max(from, row.start()), from == to ? from : std::min(to, row.end()), *rect);
    });
}

void TextEditor::wheelEvent(QWheelEvent *e) {
    // Ctrl+wheel zooms, as in QPlainTextEdit: a notch is a point.
    if (e->modifiers() & Qt::ControlModifier) {
        // One notch of 120 eighths of a degree is one point: 240 zooms in two points, -120 out
        // one.
        zoomInF(e->angleDelta().y() / 120.0);
        e->accept();
        return;
    }
    // Touchpads and high-resolution wheels send small steps: they move the view by pixels, the top row
    // showing in part, so that a slow gesture moves slowly instead of a whole row a step. A whole notch
    // of a plain wheel moves as many whole rows as the platform says, as in QPlainTextEdit.
    const int angle = e->angleDelta().y();
    // The whole-row path needs the top row aligned and no pixels left over; otherwise rows and
    // pixels would mix. Example: angle -240 with three wheel lines scrolls six rows down.
    if (e->pixelDelta().isNull() && angle != 0 && angle % 120 == 0 && m_topOffset == 0 &&
        m_wheelRemainder == 0) {
        scrollRows(qsizetype(-angle / 120) * QApplication::wheelScrollLines());
        e->accept();
        return;
    }
    if (!e->pixelDelta().isNull()) {
        // A positive pixel delta moves the content down, that is the view up, hence the minus.
        m_wheelRemainder += -e->pixelDelta().y();
    } else if (angle != 0) {
        const QFontMetricsF metrics(font());
        // A part notch becomes pixels: angle 60 with three wheel lines and a line spacing of 16
        // adds -24.
        m_wheelRemainder += -angle / 120.0 * QApplication::wheelScrollLines() * metrics.lineSpacing();
    } else {
        e->ignore();
        return;
    }
    // Example: 2.7 scrolls 2 pixels and 0.7 waits; -2.7 scrolls -2.
    const int pixels = int(m_wheelRemainder); // towards zero: the rest waits for more
    m_wheelRemainder -= pixels;
    if (pixels != 0)
        scrollByPixels(pixels);
    e->accept();
}

void TextEditor::zoomInF(qreal points) {
    QFont f = font();
    const qreal size = f.pointSizeF();
    // A font sized in pixels has no point size: zooming leaves it alone.
    if (size <= 0)
        return;
    // The size never goes below one point; setFont brings a FontChange, which lays the rows out
    // again in changeEvent.
    f.setPointSizeF(std::max<qreal>(1, size + points));
    setFont(f);
}

void TextEditor::zoomIn(int points) {
    zoomInF(points);
}

void TextEditor::zoomOut(int points) {
    zoomInF(-points);
}

void TextEditor::setPlaceholderText(const QString &text) {
    if (m_placeholder == text)
        return;
    m_placeholder = text;
    // Only an empty box shows the placeholder, so only then is a repaint needed.
    if (size() == 0)
        viewport()->update();
}

// ---- events, handed to the control ----

bool TextEditor::event(QEvent *e) {
    // Accepting the override sends the key to keyPressEvent instead of letting a shortcut take it.
    if (e->type() == QEvent::ShortcutOverride && m_control.shortcutOverride(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void TextEditor::keyPressEvent(QKeyEvent *e) {
    m_control.keyPressEvent(e);
}

void TextEditor::mousePressEvent(QMouseEvent *e) {
    m_control.mousePressEvent(e);
}

void TextEditor::mouseMoveEvent(QMouseEvent *e) {
    m_control.mouseMoveEvent(e);
}

void TextEditor::mouseReleaseEvent(QMouseEvent *e) {
    m_control.mouseReleaseEvent(e);
}

void TextEditor::mouseDoubleClickEvent(QMouseEvent *e) {
    m_control.mouseDoubleClickEvent(e);
}

void TextEditor::inputMethodEvent(QInputMethodEvent *e) {
    m_control.inputMethodEvent(e);
}

QVariant TextEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (std::optional<QVariant> answer = m_control.inputMethodQuery(query))
        return *answer;
    return QAbstractScrollArea::inputMethodQuery(query);
}

void TextEditor::moveFocus(bool next) {
    // The base class's version is called directly, past the Tab check in this class's override.
    QAbstractScrollArea::focusNextPrevChild(next);
}

void TextEditor::startDrag() {
    m_drag->startDrag();
}

bool TextEditor::focusNextPrevChild(bool next) {
    // Tab types into an editable box, unless it is set to move the focus.
    if (!tabChangesFocus() && !isReadOnly())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TextEditor::focusInEvent(QFocusEvent *e) {
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
    viewport()->update();
}

void TextEditor::focusOutEvent(QFocusEvent *e) {
    QAbstractScrollArea::focusOutEvent(e);
    // With the focus gone cursorShown is false, so the repaint draws no caret.
    m_blink.stop();
    viewport()->update();
}

} // namespace rw
