// The running mark is a dynamic property of the action, so that rules
// applied while the handler runs can leave the action alone.
#include "ui/actionguard.h"

#include <QAction>

namespace zemra::ui {

static const char kRunning[] = "zemraCommandRunning";

TZemra_ActionGuard::TZemra_ActionGuard(QAction *action, std::function<bool()> enabledAfter)
    : m_action(action), m_enabledAfter(std::move(enabledAfter))
{
    m_action->setProperty(kRunning, true);
    m_action->setEnabled(false);
}

TZemra_ActionGuard::~TZemra_ActionGuard()
{
    m_action->setProperty(kRunning, false);
    m_action->setEnabled(m_enabledAfter ? m_enabledAfter() : true);
}

bool TZemra_ActionGuard::isRunning(const QAction *action)
{
    return action->property(kRunning).toBool();
}

} // namespace zemra::ui
