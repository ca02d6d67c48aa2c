#pragma once

#include "core/recovery/RecoveryFiles.h"
#include "core/rules/Rule.h"
#include "core/tasks/RunState.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QWidget;

namespace rw {

struct AppContext;
class BoxLoader;
class PatternOwner;
class TextEditor;

// What the recovery files follow and fill.
struct RecoveryWidgets {
    PatternOwner *pattern;  // the expression box, read and filled through its owner
    QPlainTextEdit *notes;  // 编辑框_记录
    TextEditor *sourceText; // 编辑框_源文本, filled through its loader
    QWidget *window;        // parent of the question
};

// Keeps what the user typed safe from a crash. A moment after an edit, the boxes that differ from what the
// working files gave at start-up (the expression, the notes, the source text, the rules list) are written
// to recovery files on a worker, each only when it changed since its last write; a confirmed close removes
// them. At start-up, once the working files are in, the files of a program that did not close (a crash,
// a kill, a power cut) are offered back: 恢复 puts their texts into the boxes, 丢弃 deletes them.
class RecoveryController final : public QObject {
    Q_OBJECT
public:
    // How long after an edit its box is written, at the latest (edits that follow do not put it off).
    static constexpr int writeDelayMillis = 2000;

    // currentRules gives the rules list as it stands. root: where the sessions live (see recoveryRoot);
    // empty, to be worked out on a worker from the context's directories.
    RecoveryController(const RecoveryWidgets &widgets, BoxLoader &sourceLoader, AppContext &context,
                       std::function<QList<Rule>()> currentRules, QObject *parent = nullptr);
    ~RecoveryController() override;

    // The working files are in: what the boxes hold now is what a confirmed close would keep. Looks for the
    // files of a program that did not close, and starts following the edits.
    void start();
    // A box changed (the rules list tells through this; the text boxes are followed directly).
    void boxChanged(RecoveredBox box);
    // The working files were written at a confirmed close: the recovery files go, and edits from now on
    // start a new set.
    void discard();
    // Whether recovery files are being written or removed, or the start-up search runs.
    bool isBusy() const;
    // The folder this program writes its recovery files to (it exists once one is written).
    QString sessionPath() const;

signals:
    // 恢复 brought these rules back: they replace the list.
    void rulesRecovered(const QList<Rule> &rules);
    // A status message (a recovery file that could not be written).
    void statusChanged(const QString &text);

private:
    struct Shared;
    struct Job;
    struct Written;
    void offerNext();
    void restore(std::vector<RecoveredText> texts);
    // Schedules a write of what changed, unless one is scheduled.
    void schedule();
    void writeNow();
    void finishWriting(const RunState::Run &run, const std::vector<Written> &written, const QStringList &failed);
    // The text of a small box as it would be saved.
    QString smallText(RecoveredBox box) const;

    RecoveryWidgets m_ui;
    BoxLoader &m_sourceLoader;
    AppContext &m_context;
    std::function<QList<Rule>()> m_currentRules;
    std::shared_ptr<Shared> m_shared;
    QTimer m_timer;
    RunState m_search;
    RunState m_writer;
    bool m_following = false;
    bool m_writeAgain = false;
    std::vector<CrashedSession> m_offered;
    // Per box, what the working files gave (the texts of the small boxes, the source box's revision) and
    // what its recovery file holds now (nullopt: no file).
    QString m_baseline[4];
    std::optional<QString> m_written[4];
    std::optional<quint64> m_sourceBaseline;
    std::optional<quint64> m_sourceWritten;
    bool m_sourceFile = false;
    QString m_lastFailure;
    QString m_sessionPath;
};

} // namespace rw
