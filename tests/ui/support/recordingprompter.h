// A prompter that records every box and answers dialogs from prepared
// values, so that window tests never block in a modal loop.
#pragma once

#include "ui/prompter.h"

#include <QDialog>
#include <QStringList>

#include <functional>

namespace zemra::ui::test {

struct TRecordingPrompter : TZemra_Prompter
{
    struct Log
    {
        QStringList messages;   // information boxes
        QStringList errors;     // error boxes
        QStringList questions;  // Yes/No boxes
        QList<TZemra_FileDialogOptions> openDialogs;
        QList<TZemra_FileDialogOptions> saveDialogs;
        bool answer = true;     // answer to every question
        bool cancel = false;    // a Yes/No/Cancel question is called off
        QString openAnswer;     // file chosen in an open dialog; empty: cancel
        QString saveAnswer;     // file chosen in a save dialog; empty: cancel
        // Runs inside every box and dialog, while the window waits for it.
        std::function<void()> during;
        QStringList modals;     // object names of the modal windows shown
        // Plays the user in a modal window; unset: it closes at once (rejected).
        std::function<void(QDialog &)> modal;
        QStringList all() const { return messages + errors + questions; }
    };

    explicit TRecordingPrompter(Log &log) : log(log) {}

    void showMessage(QWidget *, const QString &text) override
    {
        inside();
        log.messages << text;
    }
    void showError(QWidget *, const QString &text) override
    {
        inside();
        log.errors << text;
    }
    bool confirm(QWidget *, const QString &text, bool) override
    {
        inside();
        log.questions << text;
        return log.answer;
    }
    TZemra_Answer ask(QWidget *, const QString &text) override
    {
        inside();
        log.questions << text;
        if (log.cancel)
            return TZemra_Answer::Cancel;
        return log.answer ? TZemra_Answer::Yes : TZemra_Answer::No;
    }
    QString openFileName(QWidget *, const TZemra_FileDialogOptions &options) override
    {
        inside();
        log.openDialogs << options;
        return log.openAnswer;
    }
    QString saveFileName(QWidget *, const TZemra_FileDialogOptions &options) override
    {
        inside();
        log.saveDialogs << options;
        return log.saveAnswer;
    }

    void showModal(QDialog &dialog) override
    {
        inside();
        log.modals << dialog.objectName();
        if (log.modal)
            log.modal(dialog);
    }

    void inside()
    {
        if (log.during)
            log.during();
    }

    Log &log;
};

} // namespace zemra::ui::test
