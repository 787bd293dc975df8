// Message boxes and file dialogs on Qt's standard widgets.
#include "ui/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace zemra::ui {

TZemra_Prompter::~TZemra_Prompter() = default;

// Boxes carry the caption of the window they belong to.
static QString boxTitle(QWidget *parent)
{
    // The top-level window gives the title, even when the parent is a widget deep inside it.
    return parent ? parent->window()->windowTitle() : QApplication::applicationName();
}

void TZemra_Prompter::showMessage(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, boxTitle(parent), text);
}

void TZemra_Prompter::showError(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, boxTitle(parent), text);
}

bool TZemra_Prompter::confirm(QWidget *parent, const QString &text, bool defaultYes)
{
    // Only a click on Yes, or its key, gives true. defaultYes just chooses the button that Enter
    // presses.
    return QMessageBox::question(parent, boxTitle(parent), text, QMessageBox::Yes | QMessageBox::No,
                                 defaultYes ? QMessageBox::Yes : QMessageBox::No)
           == QMessageBox::Yes;
}

TZemra_Answer TZemra_Prompter::ask(QWidget *parent, const QString &text)
{
    // Closing the box or pressing Escape ends in the default branch as Cancel, so a caller such as
    // maybeSave does not go on without a clear answer.
    switch (QMessageBox::question(parent, boxTitle(parent), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return TZemra_Answer::Yes;
    case QMessageBox::No:
        return TZemra_Answer::No;
    default:
        return TZemra_Answer::Cancel;
    }
}

// Settings shared by the open and save dialogs. The directory is set before the file is selected,
// because a bare file name is looked up in the dialog's current directory.
static void prepare(QFileDialog &dialog, const TZemra_FileDialogOptions &options)
{
    dialog.setWindowTitle(options.caption);
    dialog.setDirectory(options.directory.isEmpty() ? QStringLiteral(".") : options.directory);
    dialog.setNameFilter(options.filter);
    // Qt appends this suffix to a typed name that has none.
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setSizeGripEnabled(true);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
}

QString TZemra_Prompter::openFileName(QWidget *parent, const TZemra_FileDialogOptions &options)
{
    QFileDialog dialog(parent);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An empty string means that the user cancelled; callers test for that.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TZemra_Prompter::saveFileName(QWidget *parent, const TZemra_FileDialogOptions &options)
{
    QFileDialog dialog(parent);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name may belong to a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Overwrite confirmation is on by default for save dialogs; keep it so.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TZemra_Prompter::showModal(QDialog &dialog)
{
    // Blocks until the dialog closes. The result is not returned, so a caller reads it from the
    // dialog, which it still owns.
    dialog.exec();
}

} // namespace zemra::ui
