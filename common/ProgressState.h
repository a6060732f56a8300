#pragma once
// The arithmetic of a progress window: a total that means 100 % and a
// position shown as a whole percentage.

class ProgressState {
public:
    void SetTotal(int total) { m_total = total; }
    int Total() const { return m_total; }

    // value / total x 100 cut toward zero and kept within 0..100; 0 while
    // the total is 0.
    int SetPos(int value);
    int Percent() const { return m_percent; }

    static int PercentOf(int value, int total);

private:
    int m_total = 0;
    int m_percent = 0;
};
