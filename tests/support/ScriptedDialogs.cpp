/*
 * Scripts dialog answers for tests. Each call records its kind, texts and icon in asked, then
 * answers from the front of a queue that the test fills beforehand. An empty queue gives the
 * refusing answer: false, no choice, no text, or an empty file name.
 */
#include "ScriptedDialogs.h"

namespace rw {

bool ScriptedDialogs::askYesNo(QWidget *, const QString &text, const QString &caption, Icon icon) {
    asked.append({QStringLiteral("yesno"), text, caption, icon});
    if (yesNo.empty())
        return false;
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
}

std::optional<bool> ScriptedDialogs::askAcceptOrReject(QWidget *, const QString &text, const QString &accept,
                                                       const QString &reject, const QString &, Icon icon) {
    // Accept and reject are recorded together as one caption, "accept/reject", so a test can check
    // both labels.
    asked.append({QStringLiteral("choice"), text, accept + u'/' + reject, icon});
    if (choices.empty())
        return std::nullopt;
    const std::optional<bool> answer = choices.front();
    choices.pop_front();
    return answer;
}

void ScriptedDialogs::tell(QWidget *, const QString &text, const QString &caption, Icon icon) {
    asked.append({QStringLiteral("tell"), text, caption, icon});
}

std::optional<QString> ScriptedDialogs::askText(QWidget *, const QString &title, const QString &prompt) {
    asked.append({QStringLiteral("text"), prompt, title, Icon::None});
    if (texts.empty())
        return std::nullopt;
    // A queued nullopt stands for a cancelled prompt. It is used up like a typed text but returns
    // no value.
    const bool confirmed = texts.front().has_value();
    const QString typed = texts.front().value_or(QString());
    texts.pop_front();
    return confirmed ? std::optional<QString>(typed) : std::nullopt;
}

QString ScriptedDialogs::chooseSaveFile(QWidget *parent, const QString &title, const QString &filter,
                                        const QString &startDir, const QString &defaultSuffix) {
    // Going through the open-file path lets the same files queue and last* fields serve both
    // dialogs. The record that path just appended is then relabelled as "save".
    QString answer = chooseOpenFile(parent, title, filter, startDir, defaultSuffix);
    asked.last().kind = QStringLiteral("save");
    return answer;
}

QString ScriptedDialogs::chooseOpenFile(QWidget *, const QString &title, const QString &filter,
                                        const QString &startDir, const QString &defaultSuffix) {
    asked.append({QStringLiteral("file"), QString(), title, Icon::None});
    // The start directory, filter and suffix are kept so a test can check what the dialog was
    // given.
    lastFileDir = startDir;
    lastFileFilter = filter;
    lastFileSuffix = defaultSuffix;
    if (files.empty())
        return {};
    QString answer = files.front();
    files.pop_front();
    return answer;
}

} // namespace rw
