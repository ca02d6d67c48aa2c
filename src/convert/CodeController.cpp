/*
 * Turns the pattern in the expression box into match and replace snippets for a chosen target
 * language, shown in a dialog built on the first open(). convert() takes the pattern owner's
 * current snapshot, runs PatternConverter, fills both code pages and the warning list, and marks
 * each placed warning in the pattern box on the Convert layer. m_shown holds the snapshot last
 * converted, so repeated publications of an equal pattern skip the work. open() and a target
 * change reset it to force a new conversion. Hiding the dialog clears both the marks and m_shown.
 */
#include "CodeController.h"

#include "core/convert/CodeSnippet.h"
#include "core/convert/PatternConverter.h"
#include "core/convert/TargetDialect.h"
#include "core/text/DocumentText.h"
#include "pattern/BoxMarks.h"
#include "pattern/PatternOwner.h"
#include "textbox/TextEditor.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace rw {

namespace {

// A source text up to this long is written into the snippets as their subject; a longer one is not.
constexpr qsizetype kMostSubject = 2000;
// The place of a warning in the pattern, on its list item.
constexpr int FromRole = Qt::UserRole + 1;
constexpr int ToRole = Qt::UserRole + 2;

// A read-only, unwrapped, fixed-width box for generated code, named so it can be found by its
// objectName.
QPlainTextEdit *codeBox(QWidget *parent, const char *name) {
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

} // namespace

// Published pattern values are converted only while the dialog is visible, so a hidden dialog does
// no conversion work.
CodeController::CodeController(const CodeWidgets &widgets, std::function<QString()> replacement, QObject *parent)
    : QObject(parent), m_w(widgets), m_replacement(std::move(replacement)) {
    connect(m_w.button, &QPushButton::clicked, this, &CodeController::open);
    connect(m_w.pattern, &PatternOwner::valuePublished, this, [this] {
        if (m_dialog && m_dialog->isVisible())
            convert();
    });
    // The expression box's context menu offers the page too.
    m_w.pattern->box()->installEventFilter(this);
}

// The box may already be gone at destruction; the filter is removed only when it still exists.
CodeController::~CodeController() {
    if (m_w.pattern->box())
        m_w.pattern->box()->removeEventFilter(this);
}

// For the pattern box, this shows the standard context menu with an extra 生成代码 entry. It emits
// patternMenu so other commands can add their items before it pops up. Returning true keeps the
// box from showing its own menu, and WA_DeleteOnClose frees the menu once it closes.
bool CodeController::eventFilter(QObject *watched, QEvent *event) {
    QPlainTextEdit *box = m_w.pattern->box();
    if (watched == box && event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        QMenu *menu = box->createStandardContextMenu(request->pos());
        menu->setObjectName(QStringLiteral("表达式右键菜单"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("生成代码...")), &QAction::triggered, this, &CodeController::open);
        emit patternMenu(menu);
        menu->popup(request->globalPos());
        return true;
    }
    // Hiding the dialog removes the marks and forgets m_shown, so the next open or publication
    // converts again.
    if (watched == m_dialog && event->type() == QEvent::Hide)
        clearMarks();
    return QObject::eventFilter(watched, event);
}

void CodeController::open() {
    if (!m_dialog)
        build();
    // Forgetting the snapshot stops convert() from returning early: the replacement text or source
    // text may have changed while the pattern stayed equal.
    m_shown.reset();
    convert();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

// Runs once; the dialog is a child of the window, so Qt deletes it with the window.
void CodeController::build() {
    m_dialog = new QDialog(m_w.window);
    m_dialog->setObjectName(QStringLiteral("对话框_生成代码"));
    m_dialog->setWindowTitle(QStringLiteral("生成代码"));
    m_dialog->resize(640, 520);
    // Watched only for its Hide event.
    m_dialog->installEventFilter(this);

    m_target = new QComboBox(m_dialog);
    m_target->setObjectName(QStringLiteral("组合框_目标语言"));
    // Each item carries its ConvertTarget as an int, which target() reads back.
    for (const TargetDialect &info : convertTargets())
        m_target->addItem(info.title, int(info.target));
    auto *copy = new QPushButton(QStringLiteral("复制代码"), m_dialog);
    copy->setObjectName(QStringLiteral("按钮_复制代码"));

    m_pages = new QTabWidget(m_dialog);
    m_pages->setObjectName(QStringLiteral("选择夹_代码"));
    m_matchCode = codeBox(m_pages, "编辑框_代码");
    m_replaceCode = codeBox(m_pages, "编辑框_替换代码");
    m_pages->addTab(m_matchCode, QStringLiteral("匹配"));
    m_pages->addTab(m_replaceCode, QStringLiteral("替换"));

    m_warnings = new QListWidget(m_dialog);
    m_warnings->setObjectName(QStringLiteral("列表_转换说明"));
    m_warnings->setWordWrap(true);
    m_warnings->setMaximumHeight(120);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("目标语言:"), m_dialog));
    top->addWidget(m_target, 1);
    top->addWidget(copy);
    auto *layout = new QVBoxLayout(m_dialog);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addWidget(new QLabel(QStringLiteral("说明:"), m_dialog));
    layout->addWidget(m_warnings);

    // The pattern is unchanged here, so without the reset convert() would return early and keep
    // the old target's code.
    connect(m_target, &QComboBox::currentIndexChanged, this, [this] {
        m_shown.reset();
        convert();
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        // Both pages are QPlainTextEdit, which makes this cast valid.
        auto *box = static_cast<QPlainTextEdit *>(m_pages->currentWidget());
        QGuiApplication::clipboard()->setText(box->toPlainText());
    });
    // A warning picked in the list selects its construct in the pattern box.
    connect(m_warnings, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // Nothing is selected for a warning with no place (negative offset), or once m_shown has
        // been cleared by hiding.
        if (!item || !m_shown || item->data(FromRole).toLongLong() < 0)
            return;
        // breaks.boxRange turns the converter's offsets into positions in the box text.
        const auto [begin, end] =
            m_shown->breaks.boxRange(item->data(FromRole).toLongLong(), item->data(ToRole).toLongLong());
        QPlainTextEdit *box = m_w.pattern->box();
        QTextCursor cursor(box->document());
        // characterCount includes the document's final paragraph separator. For "a+b" it is 4, so
        // last is 3 and an end of 9 is clamped to 3.
        const qsizetype last = box->document()->characterCount() - 1;
        cursor.setPosition(int(qBound<qsizetype>(qsizetype(0), begin, last)));
        cursor.setPosition(int(qBound<qsizetype>(qsizetype(0), end, last)), QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    });
}

ConvertTarget CodeController::target() const {
    return ConvertTarget(m_target->currentData().toInt());
}

void CodeController::convert() {
    // The snapshot is taken now; an equal one already shown needs no new conversion.
    const PatternSnapshot value = m_w.pattern->current();
    if (m_shown == value)
        return;
    m_shown = value;
    // The replacement text is read through the callback on each conversion; without a callback it
    // is empty.
    const QString replacement = m_replacement ? m_replacement() : QString();
    const ConvertedPattern converted = PatternConverter::convert(*value, target(), replacement);

    m_warnings->clear();
    QList<QTextEdit::ExtraSelection> marks;
    // For a pattern that does not compile, both pages show the error, and the list item carries
    // the error offset so picking it selects that place. Any earlier marks are cleared.
    if (!converted.isValid()) {
        const QString reason = QStringLiteral("正则创建失败: ") + converted.error.text();
        m_matchCode->setPlainText(reason);
        m_replaceCode->setPlainText(reason);
        auto *item = new QListWidgetItem(reason, m_warnings);
        item->setData(FromRole, converted.error.offset);
        item->setData(ToRole, converted.error.offset);
        setBoxMarks(m_w.pattern->box(), BoxMarkLayer::Convert, {});
        return;
    }
    // The source text is the snippets' subject when it is short; otherwise they show a sample.
    QString subject = QStringLiteral("示例文本 2026-12-11");
    // With kMostSubject at 2000, a source of 2000 characters becomes the subject after
    // paragraphsToCrLf; one of 2001 leaves the fixed sample.
    if (m_w.source->size() <= kMostSubject)
        subject = paragraphsToCrLf(m_w.source->toPlainText());
    for (const auto &[kind, box] : {std::pair{SnippetKind::Match, m_matchCode}, std::pair{SnippetKind::Replace, m_replaceCode}}) {
        const CodeSnippet snippet = codeSnippet(converted, kind, subject);
        // A snippet the target cannot produce shows its refusal text instead of code.
        box->setPlainText(snippet.isValid() ? snippet.code : snippet.refusal);
    }

    QPlainTextEdit *patternBox = m_w.pattern->box();
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.setUnderlineColor(QColor(0xe0, 0x80, 0x00));
    mark.setBackground(QColor(0xff, 0xf0, 0xc8));
    const qsizetype last = patternBox->document()->characterCount() - 1;
    for (const ConvertWarning &warning : converted.warnings) {
        auto *item = new QListWidgetItem(warning.text, m_warnings);
        item->setData(FromRole, warning.from);
        item->setData(ToRole, warning.to);
        // Warnings with no place are listed but not marked.
        if (warning.from < 0)
            continue;
        const auto [begin, end] = value->breaks.boxRange(warning.from, warning.to);
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(patternBox->document());
        selection.cursor.setPosition(int(qBound<qsizetype>(qsizetype(0), begin, last)));
        selection.cursor.setPosition(int(qBound<qsizetype>(qsizetype(0), end, last)), QTextCursor::KeepAnchor);
        selection.format = mark;
        marks.append(selection);
    }
    // With no warnings, the list still gets a line saying the conversion matches this tool's
    // results.
    if (converted.warnings.empty())
        new QListWidgetItem(QStringLiteral("转换后的表达式与本工具的匹配结果相同。"), m_warnings);
    // Replaces the whole Convert layer, so marks from the previous pattern disappear.
    setBoxMarks(patternBox, BoxMarkLayer::Convert, marks);
}

void CodeController::clearMarks() {
    // The box may no longer exist; m_shown is reset either way.
    if (QPlainTextEdit *box = m_w.pattern->box())
        setBoxMarks(box, BoxMarkLayer::Convert, {});
    m_shown.reset();
}

} // namespace rw
