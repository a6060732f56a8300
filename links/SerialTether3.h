#pragma once
// The third-generation interface cable as a link: all its input and output
// goes through the program's one TetherDriver. The reader polls the driver
// for a waiting data frame and announces its length; the owner's Read then
// takes that frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "links/CableAdvice.h"
#include "links/ReaderThreadBlock.h"
#include "links/SerialBase.h"
#include "links/TetherDriver.h"

inline constexpr uint32_t kTether3ReadTimeoutMs = 500;
inline constexpr uint32_t kTether3WriteTimeoutMs = 500;
inline constexpr uint32_t kTether3OpenSettleMs = 500;
inline constexpr uint32_t kTether3IdlePollMs = 14;
inline constexpr uint32_t kTether3CloseWaitMs = 10000;
inline constexpr uint16_t kTether3Option15 = 4096;
inline constexpr uint16_t kTether3Option11 = 2;

struct Tether3LinkState;

class CSerialTether3 : public CSerialHighSpeedBase {
public:
    // address: where the cable is found; none while its ids are not set.
    explicit CSerialTether3(std::optional<platform::UsbPipeAddress> address,
                            TetherDriver& driver = GlobalTetherDriver());
    ~CSerialTether3() override;

    // 0, or 6 when the cable is absent, does not answer, or needs a
    // high-speed port it is not on (LastProblem() tells which).
    int Open(ISerialNotifySink* owner, int index, unsigned baud);
    CableProblem LastProblem() const { return m_problem; }

    int Close(int afterFailure) override;
    int Write(const void* data, int length) override;
    int Read(void* buffer, unsigned maxLength) override;
    int SetBaud(unsigned baud) override;
    std::string GetDescription() override;
    std::string GetTypeName() const override { return "Tether3"; }
    int SetNotifyMask(int mask) override;
    int IsOpen() const override { return m_Open; }
    void Purge() override;
    void SetTxSize(unsigned size) override;
    int SetHighSpeedMode(bool on) override;

private:
    const std::optional<platform::UsbPipeAddress> m_address;
    TetherDriver& m_driver;
    int m_Open = 0;
    CableProblem m_problem = CableProblem::None;
    std::shared_ptr<Tether3LinkState> m_state;
    ReaderThread m_reader;
};
