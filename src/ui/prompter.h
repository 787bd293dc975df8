// The window's questions to the user: message boxes and file dialogs.
// Every box and dialog of the main window goes through one prompter, so
// that a test can answer them without a modal loop.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace zemra::ui {

// What a file dialog is opened with.
struct TZemra_FileDialogOptions
{
    QString caption;
    QString directory;      // initial folder; empty: the working folder
    QString fileName;       // proposed file name
    QString filter;         // Qt form: "Name (*.ext);;All Files (*)"
    QString defaultSuffix;  // without the dot
};

// The answer to a question that can also be called off.
enum class TZemra_Answer { Yes, No, Cancel };

class TZemra_Prompter
{
public:
    virtual ~TZemra_Prompter();

    // An information box with an OK button.
    virtual void showMessage(QWidget *parent, const QString &text);
    // An error box with an OK button.
    virtual void showError(QWidget *parent, const QString &text);
    // A Yes/No question; the default button is Yes when defaultYes.
    virtual bool confirm(QWidget *parent, const QString &text, bool defaultYes);
    // A Yes/No/Cancel question, Yes the default; Escape cancels.
    virtual TZemra_Answer ask(QWidget *parent, const QString &text);
    // The chosen file, or an empty text when the user cancelled.
    virtual QString openFileName(QWidget *parent, const TZemra_FileDialogOptions &options);
    // The chosen file, or empty on cancel; the dialog asks before overwriting.
    virtual QString saveFileName(QWidget *parent, const TZemra_FileDialogOptions &options);
    // Runs one of the program's own modal windows (result window, SQL
    // editor) until it closes; its result() tells how.
    virtual void showModal(QDialog &dialog);
};

} // namespace zemra::ui
