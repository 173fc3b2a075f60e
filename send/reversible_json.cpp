// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/reversible_json.h"

#include <cstdio>

namespace sender {

namespace {

// U+10FFFF, a noncharacter no name holds in practice, marks an escape in the text that the
// JSON library writes: followed by two hex digits, a byte that was not UTF-8; doubled, the
// character itself.
constexpr char kMark[] = "\xF4\x8F\xBF\xBF";
constexpr std::size_t kMarkBytes = sizeof kMark - 1;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 character at text[at], or 0 when the byte there starts none.
std::size_t CharacterLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the bounds of the second byte: no overlong form, no surrogate
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i))) return 0;
    return length;
}

std::string Marked(const std::string& text) {
    std::string marked;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        if (length == 0) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(text[at]));
            marked.append(kMark, kMarkBytes).append(hex);
            ++at;
            continue;
        }
        if (text.compare(at, length, kMark) == 0) marked.append(kMark, kMarkBytes);
        marked.append(text, at, length);
        at += length;
    }
    return marked;
}

nlohmann::json MarkedStrings(const nlohmann::json& value) {
    if (value.is_string()) return Marked(value.get<std::string>());
    if (!value.is_structured()) return value;
    nlohmann::json copy = value;
    for (auto& item : copy.items()) item.value() = MarkedStrings(item.value());
    return copy;
}

std::string Unmarked(const std::string& json) {
    std::string text;
    for (std::size_t at = 0; at < json.size();) {
        const std::size_t mark = json.find(kMark, at, kMarkBytes);
        if (mark == std::string::npos) {
            text.append(json, at, std::string::npos);
            break;
        }
        text.append(json, at, mark - at);
        at = mark + kMarkBytes;
        if (json.compare(at, kMarkBytes, kMark) == 0) {
            text += "\\udbff\\udfff";
            at += kMarkBytes;
        } else {
            text += "\\udc" + json.substr(at, 2);
            at += 2;
        }
    }
    return text;
}

}  // namespace

std::string ReversibleJson(const nlohmann::json& object) {
    return Unmarked(MarkedStrings(object).dump());
}

}  // namespace sender
