#pragma once

// What a column holds, independent of the engine that stores it.
enum class FieldKind {
    Unknown,
    Integer,   // 32-bit signed
    Float,     // 64-bit
    Text,      // varying, at most size characters
    FixedText, // padded to size characters by some engines; read back trimmed
    Date,      // a whole day
    DateTime,  // a day with time of day; this system writes whole days
    Blob,      // bytes of any length
};
