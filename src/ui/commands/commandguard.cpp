/*
 * Keeps one counter for the whole program: a guard made while it is zero raises it and disables
 * its controls until the destructor undoes both; a guard made meanwhile stays unacquired and its
 * destructor does nothing.
 */
#include "ui/commands/commandguard.h"

#include "ui/actionguard.h"

#include <QWidget>

namespace zemra::ui {

static int s_running = 0;

TZemra_CommandGuard::TZemra_CommandGuard(std::initializer_list<QAction *> AActions,
                                         std::initializer_list<QWidget *> AButtons,
                                         std::function<bool(QAction *)> AEnabledAfter)
{
    if (s_running > 0)
        return;
    m_acquired = true;
    ++s_running;
    for (QAction *a : AActions) {
        if (!a)
            continue;
        std::function<bool()> after;
        if (AEnabledAfter)
            after = [AEnabledAfter, a] { return AEnabledAfter(a); };
        m_actions.push_back(std::make_unique<TZemra_ActionGuard>(a, after));
    }
    for (QWidget *b : AButtons)
        if (b) {
            m_buttons.emplace_back(b, b->isEnabled());
            b->setEnabled(false);
        }
}

TZemra_CommandGuard::~TZemra_CommandGuard()
{
    if (!m_acquired)
        return;
    // The mark is given back last, so busy() still answers true while the actions and buttons
    // return to their state.
    m_actions.clear();
    for (auto &[b, enabled] : m_buttons)
        if (b)
            b->setEnabled(enabled);
    --s_running;
}

bool TZemra_CommandGuard::busy()
{
    return s_running > 0;
}

} // namespace zemra::ui
