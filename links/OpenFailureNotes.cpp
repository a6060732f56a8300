/*
 * Compares each failed open's advice with the last one told, so repeats stay quiet.
 */
#include "links/OpenFailureNotes.h"

bool OpenFailureNotes::IsNews(const TransportResult& result) {
    if (result.link || result.advice.empty() || result.advice == m_told) return false;
    m_told = result.advice;
    return true;
}

void OpenFailureNotes::LinkOpened() { m_told.clear(); }
