#pragma once

#include <string>

#include "MessageLog.h"

// A condition that lasts (a refused key, a missing service): logged when it
// starts, again only when its text changes, and once when it ends, never at
// every check that finds it.
class LoggedCondition {
public:
    explicit LoggedCondition(MessageLog& log) : m_log(log) {}

    // The condition holds, as `text` says.
    void Holds(const std::string& text) {
        if (!m_holding || text != m_text) {
            m_log.Line(text);
            m_text = text;
            m_holding = true;
        }
    }

    // The condition is over; `text` says so if it held.
    void Ends(const std::string& text) {
        if (m_holding) {
            m_log.Line(text);
            m_holding = false;
            m_text.clear();
        }
    }

    bool Holding() const { return m_holding; }

private:
    MessageLog& m_log;
    std::string m_text;
    bool m_holding = false;
};
