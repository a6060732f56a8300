#pragma once
// The main window's timer ids.

enum MainWindowTimer : int {
    TimerReconnect = 2,
    TimerPlayback = 3,
    TimerPing = 6,
    TimerBlock = 10,
    TimerReply = 11,
    TimerCancelRetry = 12,
    TimerTransferReply = 13,
    TimerSendDelay = 14,
    TimerVox = 15,
    TimerWatchdog = 17,
    TimerHoldPoll = 18,
    // The recorder session's own: the PIN probe, a timer-programme line and
    // the schedule dialog's clock request wait for their answers.
    TimerPinProbe = 30,
    TimerProgrammeLine = 31,
    TimerProgrammeClock = 32,
};
