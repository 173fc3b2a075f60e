// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_names.h"

#include <algorithm>
#include <cctype>

#include "platform/win32/port_names.h"

namespace platform {

namespace {

constexpr char kDeviceNamespace[] = "\\\\.\\";

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string WithoutDeviceNamespace(const std::string& path) {
    return path.rfind(kDeviceNamespace, 0) == 0 ? path.substr(4) : path;
}

// Whether name is stem followed by a unit number: 1 and up, without a leading zero, at
// most maxDigits digits.
bool IsUnitName(const std::string& name, const char* stem, size_t maxDigits) {
    const std::string upper = UpperCase(name);
    if (upper.rfind(stem, 0) != 0) return false;
    const std::string unit = upper.substr(3);
    return !unit.empty() && unit.size() <= maxDigits && unit[0] != '0' &&
           std::all_of(unit.begin(), unit.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool IsComName(const std::string& name) { return IsUnitName(name, "COM", 3); }

bool IsPrinterName(const std::string& name) {
    return UpperCase(name) == "PRN" || IsUnitName(name, "LPT", 1);
}

}  // namespace

bool IsSerialPortName(const std::string& path) { return IsComName(WithoutDeviceNamespace(path)); }

bool IsPrinterPortName(const std::string& path) {
    return IsPrinterName(WithoutDeviceNamespace(path));
}

// The system knows COM1 to COM9, LPT1 to LPT9 and PRN by their bare names; a serial port
// numbered 10 or above (USB adapters often are) opens only in the device namespace, so
// every serial port is named there, one rule for all.
std::string DevicePathFor(const std::string& name) {
    if (IsComName(name)) return kDeviceNamespace + UpperCase(name);
    if (IsPrinterName(name)) return UpperCase(name);
    return name;
}

std::string DeviceNameFor(const std::string& name) {
    const std::string path = DevicePathFor(name);
    return IsSerialPortName(path) ? UpperCase(WithoutDeviceNamespace(path)) : path;
}

}  // namespace platform
