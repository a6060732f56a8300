#pragma once
// A family of devices the link session talks to: the recorders, the T2
// transmitter, the Q-series units, the store-and-forward receiver, ...
// The link session asks the families, never the device kind, what to do
// with a received line, raw bytes, polling and the menu entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/app/ControlStateMap.h"

namespace recorder {

class LinkSession;

// What the link session needs to know of a family's device kinds without
// asking the family's objects.
struct KindTraits {
    // The Integrations menu entry that opens the kind's window (0: none),
    // and the user right it needs (0: none).
    int integrationsCommand = 0;
    uint32_t integrationsRight = 0;
    // The kind's window may be opened while no recorder session is
    // established (the unit does not establish one).
    bool entryOutsideSession = false;
    // Every received line goes to the family before the reply tables.
    bool takesEveryLine = false;
    // Lines no reply table matched go to the family.
    bool takesUnmatchedLines = false;
    // Chunks without a recognised line are answered with 'c' before a
    // session is established.
    bool sendsContinueByte = true;
    // Polling goes on while no recorder session is established, as long as
    // the family is not busy.
    bool pollsOutsideSession = false;
    // A "$V2,MSG,BUSY" among the unmatched lines stops a recording first.
    bool busyLineStopsRecording = false;
    // The identification chain ends with the HOLD poll instead of the VOX query.
    bool holdsAfterIdentification = false;
    // Replies that arrived whole before a command line goes out are handled
    // first, not purged with what is stale (the kind's window sends its
    // next line on a timer of its own, while a reply may still wait).
    bool keepsWholeRepliesOnSend = false;
    // Logged once the PONG names the kind (0: nothing).
    uint32_t identifiedLogId = 0;
};

// One row of a family's reply table: a line holding text goes to the family
// with route and arg. The link session tries every family's table in
// registry order; the first row that matches wins.
struct FamilyRoute {
    const char* text;
    int route;
    int arg;
};

class DeviceFamily {
public:
    virtual ~DeviceFamily() = default;

    // The family's name ("recorder", "qseries", ...).
    virtual std::string_view Name() const = 0;
    virtual bool Serves(int deviceKind) const = 0;
    virtual KindTraits Traits(int deviceKind) const = 0;

    // The family's reply table and the handler of its rows. line starts at
    // the row's text (what came before it on the line is left out).
    virtual const std::vector<FamilyRoute>& Routes() const;
    virtual void OnRoute(const FamilyRoute& route, const std::string& line);

    // A line while one of the family's kinds is current: before the reply
    // tables when its traits say so, else one no table matched. Nonzero when
    // the family took it and more is to come; zero re-arms the ping.
    virtual int OnLine(int deviceKind, const std::string& line);
    // A line nobody took while no family's kind claims it: true when the
    // family recognises its device in it (and makes its kind current).
    virtual bool Recognise(const std::string& line);
    // Bytes received in line mode, before they are cut into lines.
    virtual void OnLineBytes(int deviceKind, const char* data, size_t length);
    // Bytes of a second channel (the dual link's data channel).
    virtual void OnChannelData(int deviceKind, int channel, const char* data, size_t length);
    virtual bool IsBusy(int deviceKind) const;
    // The reply timer ran out while one of the family's kinds is current:
    // true when the family handled it, and the link session's own no-reply
    // ping and speed search stay out of it.
    virtual bool OnReplyTimeout(int deviceKind);
    // A line sent or received as the communications log may show it: the
    // family's secrets masked, every other line as it stands.
    virtual std::string MaskForLog(const std::string& line) const;

    // Adds the states of the family's own commands and controls.
    virtual void AddControlStates(const ControlInputs& in, ControlStates& out) const;
    // The family's menu commands (the main menu's numbering).
    virtual const std::vector<int>& MenuCommands() const;
    // True when the family handled command.
    virtual bool OnMenuCommand(int command);
    // The family's windows close their pages and stop their activity.
    virtual void CloseWindows();
    // The session with the device was reset; closes the windows unless the
    // family says otherwise.
    virtual void OnSessionReset();
};

// The states of an Integrations entry: disabled while busy, enabled for the
// current kind in a session (or outside one when its traits allow).
void AddIntegrationsEntryState(const ControlInputs& in, int kind, const KindTraits& traits, ControlStates& out);

}  // namespace recorder
