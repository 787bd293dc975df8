// One busy mark for every command of the window: while a command runs no
// other can start. The guard also disables the command's own actions (and
// buttons) and enables them again on every way out.
#pragma once

#include <QPointer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace zemra::ui {

class TZemra_ActionGuard;

class TZemra_CommandGuard
{
public:
    // enabledAfter, when given, decides an action's state on the way out.
    TZemra_CommandGuard(std::initializer_list<QAction *> AActions, std::initializer_list<QWidget *> AButtons = {},
                        std::function<bool(QAction *)> AEnabledAfter = {});
    ~TZemra_CommandGuard();
    TZemra_CommandGuard(const TZemra_CommandGuard &) = delete;
    TZemra_CommandGuard &operator=(const TZemra_CommandGuard &) = delete;

    // False when another command was running: then this one must not start,
    // and nothing was disabled.
    bool acquired() const { return m_acquired; }
    // True while any command holds the mark.
    static bool busy();

private:
    bool m_acquired = false;
    std::vector<std::unique_ptr<TZemra_ActionGuard>> m_actions;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_buttons;
};

} // namespace zemra::ui
