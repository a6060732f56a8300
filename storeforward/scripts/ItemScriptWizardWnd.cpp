/*
 * Rebuilds a page's script words on every Next, so repeated visits cannot add them twice; an
 * answer of -1 drops partly built words.
 */
#include "storeforward/scripts/ItemScriptWizardWnd.h"

int CItemScriptWizardPage::OnWizardBack() {
    m_tokens.Clear();
    return 0;
}

int CItemScriptWizardPage::OnWizardNext() {
    m_tokens.Clear();
    const int answer = BuildTokens(m_tokens);
    if (answer == -1)
        m_tokens.Clear();
    return answer;
}
