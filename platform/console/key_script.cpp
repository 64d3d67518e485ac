// SPDX-License-Identifier: MIT
#include "platform/console/key_script.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct NamedKey {
    const char *name;
    uint8_t code;
};

const NamedKey NAMED_KEYS[] = {{"esc", 27}, {"enter", 13}, {"tab", 9}, {"backspace", 8}};

bool parse_code(const std::string &name, uint8_t *code)
{
    // A single character comes first, so "0" is the digit key, code 48, while "0x1b" gives 27.
    if (name.size() == 1) {
        *code = (uint8_t)name[0];
        return true;
    }
    for (const NamedKey &k : NAMED_KEYS) {
        if (name == k.name) {
            *code = k.code;
            return true;
        }
    }
    if (name.size() > 2 && name.size() <= 4 && name[0] == '0' && name[1] == 'x') {
        char *end = nullptr;
        long value = strtol(name.c_str() + 2, &end, 16);
        if (*end == '\0' && value >= 0 && value <= 255 && name[2] != '-' && name[2] != '+') {
            *code = (uint8_t)value;
            return true;
        }
    }
    return false;
}

bool parse_poll(const std::string &text, long *poll)
{
    // Nine digits at most keep the value within a 32-bit long. Zero is refused because at_poll 0
    // marks an untimed key.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *poll = atol(text.c_str());
    return *poll > 0;
}

bool parse_token(const std::string &token, ScriptedKey *key)
{
    key->at_poll = 0;
    // The last "@" splits the token, so "@@5" is the key '@' before poll 5, while "@5" has no key
    // and fails.
    size_t at = token.rfind('@');
    // A lone "@" is the key '@' itself.
    if (at == std::string::npos || token.size() == 1)
        return parse_code(token, &key->code);
    return parse_code(token.substr(0, at), &key->code) && parse_poll(token.substr(at + 1), &key->at_poll);
}

// The blanks of isspace in the C locale, which every target shares.
bool is_blank(char c)
{
    return c && strchr(" \t\n\v\f\r", c);
}

}  // namespace

// Split at blanks by hand: a string stream would bring in the locales,
// which cost every start some tens of microseconds.
bool parse_key_script(const char *text, std::vector<ScriptedKey> *keys, std::string *error)
{
    for (const char *p = text;;) {
        while (is_blank(*p))
            ++p;
        if (!*p)
            return true;
        const char *end = p;
        while (*end && !is_blank(*end))
            ++end;
        std::string token(p, end);
        p = end;
        ScriptedKey key;
        if (!parse_token(token, &key)) {
            *error = "LUMO16_KEYS: cannot read the key \"" + token +
                     "\" (use a character, esc, enter, tab, backspace or 0xNN, optionally @N)";
            return false;
        }
        keys->push_back(key);
    }
}

bool load_key_script(const char *text, KeyScript *script, std::string *error)
{
    // Parsing into a local list leaves the script untouched when a token is bad.
    std::vector<ScriptedKey> keys;
    if (!parse_key_script(text, &keys, error))
        return false;
    for (const ScriptedKey &k : keys) {
        if (k.at_poll > 0)
            script->timed.push_back(k);
        else
            script->typed.push_back(k.code);
    }
    return true;
}

void type_timed_keys(const KeyScript &script, long poll, std::deque<uint8_t> *waiting)
{
    for (const ScriptedKey &k : script.timed) {
        // Only an exact match types the key, so the caller must pass each poll number once,
        // without gaps.
        if (k.at_poll == poll)
            waiting->push_back(k.code);
    }
}

bool type_next_key(KeyScript *script, std::deque<uint8_t> *waiting)
{
    if (script->typed.empty())
        return false;
    waiting->push_back(script->typed.front());
    script->typed.pop_front();
    return true;
}
