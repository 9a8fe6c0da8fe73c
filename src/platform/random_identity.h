#pragma once
// Identities no two computers make alike: random (version 4) UUIDs, for a test run from its
// first reading, so that runs kept on a laptop's database and on a plant's server never
// clash. Standard library only.

#include <string>

namespace kelvatrix {

// "3f2a6c1e-8b4d-4e7a-9c15-0d2e4f6a8b9c": 122 random bits, lower-case hexadecimal.
std::string NewUuid();

// Whether `text` is written as NewUuid writes an identity.
bool IsUuid(const std::string& text);

}  // namespace kelvatrix
