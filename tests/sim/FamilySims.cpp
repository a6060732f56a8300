/*
 * Compares the type text exactly, case included, and hands the caller a new simulator to own; the
 * null result leaves the choice of another device to the caller.
 */
#include "tests/sim/FamilySims.h"

#include "tests/sim/dx10/DX10Sim.h"
#include "tests/sim/t2/T2Sim.h"
#include "tests/sim/v5/V5Sim.h"
#include "tests/sim/w2plus/W2PlusSim.h"

namespace sim {

std::unique_ptr<SimulatedDevice> MakeFamilySim(const std::string& type) {
    if (type == "T2") return std::make_unique<T2Sim>();
    if (type == "V3C") return std::make_unique<DX10Sim>();
    if (type == "W2P") return std::make_unique<W2PlusSim>();
    if (type == "V5RF") return std::make_unique<V5Sim>();
    return nullptr;
}

}  // namespace sim
