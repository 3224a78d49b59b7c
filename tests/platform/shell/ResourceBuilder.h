// A compiled resource file (.res) built in memory, so shell tests can give
// SHCreateMenuBar and LoadMenuW the same resources the program's script
// compiles to: menu templates, menu-bar definitions and string tables.
#pragma once

#include <kernel/Environment.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Testing {

// Assembles the bytes of a .res file and registers them as a module that resource calls can read.
// Raw resources are appended to the image at once, while strings are only collected until
// install() packs them into blocks of sixteen. The registered module is a view of the builder's
// own bytes, so everything has to be added before install(), and the builder has to stay alive
// while the module is used. MenuWords produces the word list of a menu template, which a caller
// hands to words_resource().
class ResourceBuilder {
public:
    ResourceBuilder() { entry(0, 0, {}); }

    void words_resource(uint16_t type, uint16_t name, std::vector<uint16_t> const& words)
    {
        std::vector<uint8_t> bytes;
        for (auto w : words) {
            bytes.push_back(static_cast<uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
        }
        entry(type, name, bytes);
    }

    // Giving the same id twice keeps the later text. Nothing reaches the image before install().
    void string(uint16_t id, std::u16string text) { m_strings[id] = std::move(text); }

    // Registers the module; the builder must outlive its use.
    void* install()
    {
        std::map<uint16_t, std::vector<uint16_t>> blocks;
        for (auto const& [id, text] : m_strings) {
            // Sixteen consecutive ids share a block, and blocks count from 1: id 40042 goes to
            // block 2503, slot 10.
            auto& block = blocks[static_cast<uint16_t>(id / 16 + 1)];
            // The list is empty only at a block's first string. The slots are then reset once, and
            // the zero pushed below keeps later strings from clearing them again.
            if (block.empty()) {
                m_slots[static_cast<uint16_t>(id / 16 + 1)].assign(16, u"");
            }
            m_slots[static_cast<uint16_t>(id / 16 + 1)][id % 16] = text;
            block.push_back(0);
        }
        for (auto const& [block, slots] : m_slots) {
            std::vector<uint16_t> words;
            for (auto const& text : slots) {
                // Each slot is a length followed by its characters, with no terminator. Unused
                // slots still write a zero length, because a reader finds a slot by stepping over
                // those before it.
                words.push_back(static_cast<uint16_t>(text.size()));
                for (char16_t c : text)
                    words.push_back(c);
            }
            words_resource(6, block, words);
        }
        m_module = Kernel::register_module({ u"\\Program Files\\Test\\Test.exe",
            { reinterpret_cast<std::byte const*>(m_bytes.data()), m_bytes.size() } });
        return m_module;
    }

    ~ResourceBuilder()
    {
        // Runs before the members are destroyed, so the module is gone before the bytes it views
        // are freed.
        if (m_module)
            Kernel::unregister_module(m_module);
    }

private:
    void put32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void put16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void entry(uint16_t type, uint16_t name, std::vector<uint8_t> const& data)
    {
        std::vector<uint8_t> header;
        // 0xFFFF announces that the type, and below it the name, is a number and not a string.
        put16(header, 0xFFFF);
        put16(header, type);
        put16(header, 0xFFFF);
        put16(header, name);
        put32(header, 0); // data version
        put16(header, 0x1030); // memory flags
        put16(header, type == 0 ? 0 : 0x0409);
        put32(header, 0); // version
        put32(header, 0); // characteristics
        put32(m_bytes, static_cast<uint32_t>(data.size()));
        // The header size counts the two size fields as well: 24 bytes built here plus 8 give 32.
        put32(m_bytes, static_cast<uint32_t>(header.size() + 8));
        m_bytes.insert(m_bytes.end(), header.begin(), header.end());
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        // Entries start on four-byte boundaries. The padding is not part of the stored data size:
        // 6 bytes of data are followed by 2 zeros.
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }

    std::vector<uint8_t> m_bytes;
    std::map<uint16_t, std::u16string> m_strings;
    std::map<uint16_t, std::vector<std::u16string>> m_slots;
    void* m_module { nullptr };
};

// Menu template words: a header, then items.
class MenuWords {
public:
    MenuWords() { m_words = { 0, 0 }; }
    MenuWords& popup(uint16_t flags, std::u16string_view text)
    {
        // As in the binary template, a pop-up has flags and text but no id word.
        m_words.push_back(flags | 0x10);
        return string(text);
    }
    MenuWords& item(uint16_t flags, uint16_t id, std::u16string_view text)
    {
        m_words.push_back(flags);
        m_words.push_back(id);
        return string(text);
    }
    std::vector<uint16_t> const& words() const { return m_words; }

private:
    MenuWords& string(std::u16string_view text)
    {
        for (char16_t c : text)
            m_words.push_back(c);
        m_words.push_back(0);
        return *this;
    }
    std::vector<uint16_t> m_words;
};

}
