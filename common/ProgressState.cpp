/*
 * Converts a position and a total into a whole percentage.
 */
#include "common/ProgressState.h"

int ProgressState::PercentOf(int value, int total) {
    if (total == 0)
        return 0;
    // Floating point avoids the overflow that value * 100 could cause in int; 2 of 3 gives 66.
    const double percent = static_cast<double>(value) / total * 100.0;
    if (!(percent > 0))
        return 0;
    if (percent >= 100)
        return 100;
    return static_cast<int>(percent);
}

int ProgressState::SetPos(int value) {
    m_percent = PercentOf(value, m_total);
    return m_percent;
}
