#pragma once
// JSON pointers ("/composition/layers/0/name", "" for the whole document) taken apart and
// put together without exceptions: "~1" stands for "/" and "~0" for "~" in a token.
#include <cstddef>
#include <string>
#include <vector>

// False when the pointer does not start with "/" (and is not empty) or holds a "~" that is
// not "~0" or "~1".
bool split_json_pointer(const std::string& pointer, std::vector<std::string>& tokens);
// The pointer one token further down.
std::string append_json_pointer(const std::string& pointer, const std::string& token);
// An array index token: digits without a leading zero.
bool json_pointer_index(const std::string& token, size_t& index);
