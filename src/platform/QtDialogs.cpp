/*
 * Each dialog is built on the stack and shown modally with exec(), and Qt's result is turned into
 * the Dialogs answer: a bool, an optional for the two-button question and the input box, or a path
 * that is empty on cancel. Message boxes get their icon through toQt. The open-file dialog uses a
 * private QFileDialog subclass that decides, at the moment of accepting, whether the default
 * suffix applies.
 */
#include "QtDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace rw {

namespace {
// Icon::None, and any value outside the enum, leaves the switch and ends at NoIcon.
QMessageBox::Icon toQt(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

bool QtDialogs::askYesNo(QWidget *parent, const QString &text, const QString &caption, Icon icon) {
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter picks Yes; every other way out counts as No, because only a result of Yes returns
    // true.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<bool> QtDialogs::askAcceptOrReject(QWidget *parent, const QString &text, const QString &accept,
                                                 const QString &reject, const QString &caption, Icon icon) {
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent);
    QPushButton *accepting = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton *rejecting = box.addButton(reject, QMessageBox::RejectRole);
    box.setDefaultButton(accepting);
    // Esc and the close button choose neither: the reject button may throw something away.
    box.setEscapeButton(static_cast<QAbstractButton *>(nullptr));
    box.exec();
    // The answer comes from which button was clicked, not from exec()'s return value, because the
    // two buttons are custom ones added with roles.
    if (box.clickedButton() == accepting)
        return true;
    if (box.clickedButton() == rejecting)
        return false;
    return std::nullopt;
}

void QtDialogs::tell(QWidget *parent, const QString &text, const QString &caption, Icon icon) {
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> QtDialogs::askText(QWidget *parent, const QString &title, const QString &prompt) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("请输入：") : title);
    auto *layout = new QVBoxLayout(&dialog);
    // An empty prompt adds no label, so the dialog holds only the line edit and the buttons.
    if (!prompt.isEmpty()) {
        auto *label =
            new QLabel(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")), &dialog);
        layout->addWidget(label);
    }
    auto *edit = new QLineEdit(&dialog);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("确认输入(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    // As the default button, OK is what Enter in the line edit triggers.
    ok->setDefault(true);
    layout->addWidget(buttons);
    // These connections let the buttons end exec(); without them neither button would close the
    // dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The width is fixed at 360 pixels and the height comes from the layout's size hint.
    dialog.resize(360, dialog.sizeHint().height());
    // Cancel, Esc and closing the window all give nullopt; an accepted blank line gives an empty
    // string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

namespace {
// A name typed in full that names an existing file is taken as it is; only a name that does not is
// given the default suffix (QFileDialog would look for "services.txt" when "/etc/services" is typed).
class OpenFileDialog final : public QFileDialog {
public:
    OpenFileDialog(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                   const QString &suffix)
        : QFileDialog(parent, title, dir, filter), m_suffix(suffix) {}

protected:
    void accept() override {
        // The suffix is cleared before selectedFiles() is read, which otherwise returns the name
        // with the suffix already appended.
        setDefaultSuffix(QString());
        const QStringList typed = selectedFiles();
        // An empty selection, or a name that is not an existing file, gets the suffix back before
        // the base accept() checks the name and closes.
        if (typed.isEmpty() || !QFileInfo(typed.constFirst()).isFile())
            setDefaultSuffix(m_suffix);
        QFileDialog::accept();
    }

private:
    QString m_suffix;
};
} // namespace

QString QtDialogs::chooseOpenFile(QWidget *parent, const QString &title, const QString &filter,
                                  const QString &startDir, const QString &defaultSuffix) {
    OpenFileDialog dialog(parent, title, startDir, filter, defaultSuffix);
    // With ExistingFile the base accept() refuses names that do not exist, so the name chosen in
    // OpenFileDialog::accept is the one checked.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(defaultSuffix);
    // A rejected dialog or an empty selection gives an empty QString; otherwise only the first
    // selected file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::chooseSaveFile(QWidget *parent, const QString &title, const QString &filter,
                                  const QString &startDir, const QString &defaultSuffix) {
    // A plain QFileDialog is enough here: with AcceptSave and AnyFile, Qt asks before overwriting
    // and adds the default suffix to a name that has none.
    QFileDialog dialog(parent, title, startDir, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace rw
