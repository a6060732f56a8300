#pragma once
// The receiver's information page: three topics (firmware, free memory,
// serial number), each with the text shown when it is chosen.
#include <string>
#include <utility>
#include <vector>

#include "storeforward/receiver/SnfDialect.h"

namespace snf {

class SnfInfoTopics {
public:
    SnfInfoTopics() { Clear(); }

    // The initial texts.
    void Clear();
    void SetSerial(const std::string& serial);
    // The fields after "VER": main version, network address, two more.
    int OnVerReply(const Fields& fields);
    // The fields after "FREE": free memory in 4096-byte blocks.
    int OnFreeReply(const Fields& fields);

    // (topic name, text) in the list's order.
    const std::vector<std::pair<std::string, std::string>>& Topics() const { return m_topics; }
    const std::string& Text(const std::string& topic) const;

private:
    void Set(const std::string& topic, std::string text);
    std::vector<std::pair<std::string, std::string>> m_topics;
};

}  // namespace snf
