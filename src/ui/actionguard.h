// Keeps a command from being started twice: its action is disabled while
// the handler runs and enabled again on every way out of it.
#pragma once

#include <functional>

class QAction;

namespace zemra::ui {

class TZemra_ActionGuard
{
public:
    // enabledAfter, when given, decides the state on the way out (a rule
    // may have withdrawn the command meanwhile); without it the action is
    // simply enabled again.
    explicit TZemra_ActionGuard(QAction *action, std::function<bool()> enabledAfter = {});
    ~TZemra_ActionGuard();

    TZemra_ActionGuard(const TZemra_ActionGuard &) = delete;
    TZemra_ActionGuard &operator=(const TZemra_ActionGuard &) = delete;

    // True while a guard holds the action.
    static bool isRunning(const QAction *action);

private:
    QAction *m_action;
    std::function<bool()> m_enabledAfter;
};

} // namespace zemra::ui
