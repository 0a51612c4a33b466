/*
 * Completes m_text before taking pointers into it, since growing it could invalidate them.
 */
#include "CommandLineArguments.h"

#include "CommandLineText.h"

Utf8Arguments::Utf8Arguments(int argc, char** argv) : m_text(CommandLineText(argc, argv)) {
    for (std::string& text : m_text) {
        m_pointers.push_back(text.data());
    }
    m_pointers.push_back(nullptr);
}
