#pragma once
// The kinds of link the configuration offers. Each describes its name, its
// speeds, whether it lists devices (COM ports, Bluetooth bridge devices)
// and which download options apply to it. None of them opens a link.
#include <string>
#include <vector>

#include "links/BTConnInfo.h"
#include "links/PipeBridgeMessages.h"

class BridgePipe;

class CConnection {
public:
    CConnection();
    virtual ~CConnection() = default;

    virtual void SetSpeed(int baud);
    virtual int GetSpeed() const;
    // The second list of the configuration shows devices instead of speeds.
    virtual bool HasDeviceList() const;
    virtual bool GetSpeedOption(int index, int* baud, std::string* label) const;
    virtual int GetSpeedOptionCount() const;
    virtual std::string GetName() const;
    virtual bool SupportsAcceleration() const;
    virtual bool SupportsHiSpeed() const;
    // Reads the device list again; true when it changed.
    virtual bool RefreshDevices();
    // A speed to fall back to; -1 when the kind has none.
    virtual int GetDefaultSpeed() const;

protected:
    struct SpeedOption {
        int baud;
        const char* label;
    };
    CConnection(unsigned nameId, int speed, std::vector<SpeedOption> options);
    // The kinds' rule: an index outside the options gives -1, "N/A" and false.
    bool TableSpeedOption(int index, int* baud, std::string* label) const;

    std::string m_Name;
    int m_Speed = 0;
    int m_SpeedOptionCount = 0;

private:
    std::vector<SpeedOption> m_Options;
};

class CConnectionNone : public CConnection {
public:
    CConnectionNone();
    bool GetSpeedOption(int index, int* baud, std::string* label) const override;
};

// The FTDI-based cable.
class CConnectionTetherI : public CConnection {
public:
    CConnectionTetherI();
    bool GetSpeedOption(int index, int* baud, std::string* label) const override;
};

// The QuickUSB-based cable.
class CConnectionTether2 : public CConnection {
public:
    CConnectionTether2();
    bool GetSpeedOption(int index, int* baud, std::string* label) const override;
    bool SupportsAcceleration() const override { return true; }
    bool SupportsHiSpeed() const override { return true; }
};

class CConnectionTether3 : public CConnection {
public:
    // Starts at 1,125,000 bit/s, which is not one of its options.
    CConnectionTether3();
    bool GetSpeedOption(int index, int* baud, std::string* label) const override;
    bool SupportsAcceleration() const override { return true; }
    bool SupportsHiSpeed() const override { return true; }
};

// A plain COM port; lists the present ports of the COM port map.
class CConnectionSerial : public CConnection {
public:
    CConnectionSerial();
    bool GetSpeedOption(int index, int* baud, std::string* label) const override;
    bool HasDeviceList() const override { return true; }
    bool RefreshDevices() override;

    int GetPortCount() const { return m_PortCount; }
    // Throws std::out_of_range for an index outside the list.
    bool GetPort(int index, int* port) const;
    void SetSelectedPort(int port) { m_SelectedPort = port; }
    int GetSelectedPort() const { return m_SelectedPort; }

protected:
    explicit CConnectionSerial(unsigned nameId);

private:
    std::vector<unsigned> m_Ports;
    int m_PortCount = 0;
    int m_SelectedPort = 1;
};

// The PX1 unit on a COM port.
class CConnectionPX1 : public CConnectionSerial {
public:
    CConnectionPX1();
};

// Bridge devices reached through the Bluetooth manager (the discovery
// members are in ConnectionBluetooth.cpp).
class CConnectionBluetooth : public CConnection {
public:
    CConnectionBluetooth();
    bool GetSpeedOption(int index, int* baud, std::string* label) const override;
    bool HasDeviceList() const override { return true; }
    // A fresh scan; the device a transport holds is listed after those that
    // answered, as its pipes answer no probe meanwhile.
    bool RefreshDevices() override;
    int GetDefaultSpeed() const override { return 460800; }

    int GetDeviceCount() const { return static_cast<int>(m_Devices.size()); }
    // Throws std::out_of_range for an index outside the list.
    std::string GetDeviceSerial(int index) const;
    // A negative index clears the choice; one past the end throws
    // std::out_of_range.
    void SelectDevice(int index);
    const std::string& GetSelectedSerial() const { return m_SelectedSerial; }
    // False until the device list was read once.
    bool HasListed() const { return m_Listed; }

    // The first listed pair that reports serial; its two pipes stay open in
    // controlPipe and dataPipe.
    bool ConnectBySerial(const std::string& serial, CBTConnInfo* found, BridgePipe* controlPipe, BridgePipe* dataPipe);

protected:
    // Reads the manager's list and probes every pair; false when the list
    // cannot be read.
    virtual bool ScanDevices(std::vector<CBTConnInfo>* found);
    // The list's pairs, names only, into the scratch list.
    bool ListPipePairs();
    // Asks a pair for its serial and Bluetooth name; true, with record
    // filled, when both came.
    static bool ProbePipePair(const std::string& folder, const PipePair& pair, CBTConnInfo* record);
    // Opens the record's pipes and asks for the serial; true, with both
    // pipes left open, when it is exactly serial.
    static bool MatchPipePair(const std::string& folder, CBTConnInfo* record, const std::string& serial,
                              BridgePipe* controlPipe, BridgePipe* dataPipe);

private:
    std::vector<CBTConnInfo> m_Scratch;
    std::vector<CBTConnInfo> m_Devices;
    bool m_Listed = false;
    std::string m_SelectedSerial;
};

// The short name of a link family by its PortCode.
std::string GetPortFamilyName(int portCode);
