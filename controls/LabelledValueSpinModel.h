#pragma once
// The positions of a spin button, each carrying a value and a label.
#include <optional>
#include <string>
#include <vector>

class LabelledValueSpinModel {
public:
    struct Item {
        int value = 0;
        std::wstring label;
    };

    void Clear() { m_items.clear(); }
    // Appends at index Count(); the spin's range is then 0..Count() - 1.
    void AddItem(int value, std::wstring label) { m_items.push_back({value, std::move(label)}); }
    int Count() const { return static_cast<int>(m_items.size()); }

    std::optional<int> ValueAt(int index) const;
    std::wstring LabelAt(int index) const;

    // The position after an arrow step of delta from pos: never below 0
    // going down, never past the last item going up.
    int Step(int pos, int delta) const;

private:
    std::vector<Item> m_items;
};
