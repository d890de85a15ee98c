#include "platform/linux/scancodetable_linux.h"

#include <array>

namespace platform {
namespace {

// X servers with the evdev key map number keys as the Linux input layer does, plus 8.
constexpr unsigned kXKeyCodeOffset = 8;
constexpr unsigned kLinuxCodeCount = 256;

// Scan codes with 0xE000 set carry the E0 prefix: Windows reports them with the extended flag.
constexpr quint16 kExtended = 0xE000;

struct TableRow {
    quint16 linuxCode;
    quint16 scanCode;
};

// Linux input codes 1 to 83 (Esc to keypad period) were numbered after the set-1 scan codes and
// map to themselves; the rows below are every other key that a PC keyboard can send.
constexpr unsigned kLastSameAsScanCode = 83;

constexpr TableRow kOtherKeys[] = {
    {69, kExtended | 0x45},  // Num Lock: Windows sets the extended flag, although it has no E0
    {86, 0x56},              // the key between left Shift and Z on 102-key boards
    {87, 0x57},              // F11
    {88, 0x58},              // F12
    {89, 0x73},              // Ro (Japanese)
    {92, 0x79},              // Henkan
    {93, 0x70},              // Katakana/Hiragana
    {94, 0x7B},              // Muhenkan
    {96, kExtended | 0x1C},  // keypad Enter
    {97, kExtended | 0x1D},  // right Ctrl
    {98, kExtended | 0x35},  // keypad slash
    {99, kExtended | 0x37},  // Print Screen
    {100, kExtended | 0x38}, // right Alt
    {102, kExtended | 0x47}, // Home
    {103, kExtended | 0x48}, // Up
    {104, kExtended | 0x49}, // Page Up
    {105, kExtended | 0x4B}, // Left
    {106, kExtended | 0x4D}, // Right
    {107, kExtended | 0x4F}, // End
    {108, kExtended | 0x50}, // Down
    {109, kExtended | 0x51}, // Page Down
    {110, kExtended | 0x52}, // Insert
    {111, kExtended | 0x53}, // Delete
    {113, kExtended | 0x20}, // Mute
    {114, kExtended | 0x2E}, // Volume Down
    {115, kExtended | 0x30}, // Volume Up
    {116, kExtended | 0x5E}, // Power
    {117, 0x59},             // keypad equals
    {119, 0x45},             // Pause: Windows reports the 45 of its E1 1D 45 sequence, unextended
    {121, 0x7E},             // keypad comma
    {124, 0x7D},             // Yen
    {125, kExtended | 0x5B}, // left Windows key
    {126, kExtended | 0x5C}, // right Windows key
    {127, kExtended | 0x5D}, // Menu
    {128, kExtended | 0x68}, // browser Stop
    {140, kExtended | 0x21}, // Calculator
    {142, kExtended | 0x5F}, // Sleep
    {143, kExtended | 0x63}, // Wake
    {155, kExtended | 0x6C}, // Mail
    {156, kExtended | 0x66}, // browser Favorites
    {157, kExtended | 0x6B}, // My Computer
    {158, kExtended | 0x6A}, // browser Back
    {159, kExtended | 0x69}, // browser Forward
    {163, kExtended | 0x19}, // Next Track
    {164, kExtended | 0x22}, // Play/Pause
    {165, kExtended | 0x10}, // Previous Track
    {166, kExtended | 0x24}, // Stop media
    {172, kExtended | 0x32}, // browser Home
    {173, kExtended | 0x67}, // browser Refresh
    {183, 0x64},             // F13
    {184, 0x65},             // F14
    {185, 0x66},             // F15
    {186, 0x67},             // F16
    {187, 0x68},             // F17
    {188, 0x69},             // F18
    {189, 0x6A},             // F19
    {190, 0x6B},             // F20
    {191, 0x6C},             // F21
    {192, 0x6D},             // F22
    {193, 0x6E},             // F23
    {194, 0x76},             // F24
    {217, kExtended | 0x65}, // browser Search
    {226, kExtended | 0x6D}, // Media Select
};

// Indexed by Linux input code; 0 where no PC key exists.
using ScanCodeTable = std::array<quint16, kLinuxCodeCount>;

constexpr ScanCodeTable buildTable()
{
    ScanCodeTable table{};
    for (unsigned code = 1; code <= kLastSameAsScanCode; ++code)
        table[code] = static_cast<quint16>(code);
    for (const TableRow& row : kOtherKeys)
        table[row.linuxCode] = row.scanCode;
    return table;
}

constexpr ScanCodeTable kScanCodeByLinuxCode = buildTable();

} // namespace

std::optional<ScanCode> scanCodeForXKeyCode(unsigned xKeyCode)
{
    if (xKeyCode < kXKeyCodeOffset || xKeyCode - kXKeyCodeOffset >= kLinuxCodeCount)
        return std::nullopt;
    const quint16 entry = kScanCodeByLinuxCode[xKeyCode - kXKeyCodeOffset];
    if (entry == 0)
        return std::nullopt;
    return ScanCode{entry & 0xFFu, (entry & kExtended) != 0};
}

} // namespace platform
