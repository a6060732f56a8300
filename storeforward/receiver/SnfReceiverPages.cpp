#include "storeforward/receiver/SnfReceiverPages.h"

namespace snf {

std::vector<std::string> SnfReceiverPages::ReadDevice() {
    // Rows are never emptied under a live transfer.
    m_downloads.ClearPage();
    m_logs.Clear();
    m_info.Clear();
    m_scripts.Clear();
    m_router.ForgetSerial();
    return SnfStartupQueries();
}

}  // namespace snf
