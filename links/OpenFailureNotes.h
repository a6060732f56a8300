#pragma once
// The reconnect timer retries a failing open every few seconds; the user
// hears of each cause once: when it first shows, and again only after it
// changed or the link was open in between.
#include <string>

#include "links/TransportFactory.h"

class OpenFailureNotes {
public:
    // True when result carries advice not told since the last change:
    // log it, and show it too when result.tellUser.
    bool IsNews(const TransportResult& result);
    // The link opened: the next failure is news again.
    void LinkOpened();

private:
    std::string m_told;
};
