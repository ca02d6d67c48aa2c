/*
 * Keeps one PatternSnapshot of the expression box and the option check boxes, and re-reads it only
 * when the box's raw text or the options differ from the last read. Every edit or toggle goes
 * through edited(), which sends changed() once per new revision and restarts a single-shot pause.
 * When the pause runs out, publish() sends valuePublished() only if the snapshot is new, and
 * settled() every time. current() cuts a waiting pause short, so a command sees what is in the
 * box.
 */
#include "PatternOwner.h"

#include "core/text/LineBreaks.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace rw {

PatternOwner::PatternOwner(const PatternInputs &inputs, QObject *parent)
    : QObject(parent), m_inputs(inputs), m_published(PatternValue::read({}, options(), 0)) {
    m_now = m_published;
    // Single-shot, and start() restarts the countdown, so steady typing keeps pushing publish()
    // back until pauseMillis pass with no edit.
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseMillis);
    connect(&m_pause, &QTimer::timeout, this, &PatternOwner::publish);
    connect(m_inputs.expression->document(), &QTextDocument::contentsChanged, this, &PatternOwner::edited);
    for (QCheckBox *option :
         {m_inputs.checkCase, m_inputs.checkMultiline, m_inputs.checkGlobal, m_inputs.checkPerLine})
        if (option)
            connect(option, &QCheckBox::toggled, this, &PatternOwner::edited);
    // Reads the box as it already is. With an empty box the snapshot stays at revision 0, which
    // equals m_announced, so nothing is emitted.
    edited();
}

RegexOptions PatternOwner::options() const {
    RegexOptions o;
    // The check box means "match case", so ignoreCase is its opposite.
    o.ignoreCase = !m_inputs.checkCase->isChecked();
    o.multiline = m_inputs.checkMultiline->isChecked();
    o.global = m_inputs.checkGlobal->isChecked();
    // The line-by-line box may be absent, and then the option is off.
    o.perLine = m_inputs.checkPerLine && m_inputs.checkPerLine->isChecked();
    return o;
}

const PatternSnapshot &PatternOwner::now() {
    // The colours ask while the document is changing, before the box says it changed.
    QString raw = m_inputs.expression->document()->toRawText();
    const RegexOptions o = options();
    // A text change parses again with the current options. A change of options alone goes through
    // withOptions() on the current snapshot instead of reading the text.
    if (raw != m_raw) {
        m_raw = std::move(raw);
        // Revisions only grow, one per new snapshot, which is how edited() tells whether it has
        // announced the current one.
        m_now = PatternValue::read(m_raw, o, ++m_revision);
    } else if (!(o == m_now->options)) {
        m_now = m_now->withOptions(o, ++m_revision);
    }
    return m_now;
}

void PatternOwner::edited() {
    // The colours may have read the change already, while the document changed.
    if (now()->revision == m_announced)
        return;
    m_announced = m_now->revision;
    emit changed();
    m_pause.start();
}

void PatternOwner::put(const QString &text, const std::optional<RegexOptions> &options) {
    QTextCursor cursor(m_inputs.expression->document());
    cursor.select(QTextCursor::Document);
    // Replacing a whole-document selection through a cursor keeps the old text undoable as one
    // step. contentsChanged then calls edited().
    cursor.insertText(fromCrLf(text));
    if (options)
        setOptions(*options);
}

void PatternOwner::load(const QString &text) {
    // setPlainText() clears the undo history, unlike put().
    m_inputs.expression->setPlainText(fromCrLf(text));
}

void PatternOwner::setOptions(const RegexOptions &options) {
    m_inputs.checkCase->setChecked(!options.ignoreCase);
    m_inputs.checkMultiline->setChecked(options.multiline);
    m_inputs.checkGlobal->setChecked(options.global);
    if (m_inputs.checkPerLine)
        m_inputs.checkPerLine->setChecked(options.perLine);
}

void PatternOwner::waitForPause() {
    // When this pause ends and no snapshot is pending, publish() finds m_published equal to m_now
    // and sends only settled().
    m_pause.start();
}

PatternSnapshot PatternOwner::current() {
    // Brings m_now up to date even if edited() has not run yet for the latest change.
    now();
    if (m_pause.isActive()) {
        m_pause.stop();
        publish();
    }
    return m_published;
}

void PatternOwner::publish() {
    // Comparing with m_now skips valuePublished() when the pause ended with no new snapshot.
    if (m_published != m_now) {
        m_published = m_now;
        emit valuePublished(m_published);
    }
    emit settled(m_published);
}

} // namespace rw
