// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/port_list.h"

#include <windows.h>
// The GUIDs and property keys of the headers below are defined in this file.
#include <initguid.h>
//
#include <cfgmgr32.h>
#include <devpkey.h>
#include <setupapi.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/port_order.h"
#include "platform/win32/wide_text.h"

namespace platform {

namespace {

// The device interface class of serial ports (ntddser.h, which does not build on its own
// here). Devices of other setup classes, such as modems, offer it too.
DEFINE_GUID(kComPortInterface, 0x86E0D1E0, 0x8089, 0x11D0, 0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F,
            0x73);
// The setup class "Ports (COM & LPT)".
DEFINE_GUID(kPortsClass, 0x4D36E978, 0xE325, 0x11CE, 0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03,
            0x18);

struct DeviceListCloser {
    void operator()(HDEVINFO set) const { ::SetupDiDestroyDeviceInfoList(set); }
};
using DeviceList = std::unique_ptr<std::remove_pointer_t<HDEVINFO>, DeviceListCloser>;

struct KeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

std::wstring Upper(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return text;
}

// The port's own name, COMn or LPTn; what else a driver writes there is no port.
std::optional<PortKind> KindOfName(const std::wstring& name) {
    const std::wstring upper = Upper(name);
    if (upper.size() < 4 ||
        !std::all_of(upper.begin() + 3, upper.end(), [](wchar_t c) { return std::iswdigit(c); }))
        return std::nullopt;
    if (upper.compare(0, 3, L"COM") == 0) return PortKind::Serial;
    if (upper.compare(0, 3, L"LPT") == 0) return PortKind::Parallel;
    return std::nullopt;
}

// A string value of at most a few hundred characters, up to its first NUL.
std::wstring StringValue(HKEY key, const wchar_t* name) {
    wchar_t value[512] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return value;
}

std::wstring RegistryProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t value[1024] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                             reinterpret_cast<BYTE*>(value),
                                             sizeof value - 2 * sizeof(wchar_t), nullptr))
        return {};
    // Of a list of strings (hardware ids), all of them, one after another.
    if (type == REG_MULTI_SZ) {
        std::wstring all;
        for (const wchar_t* id = value; *id != L'\0'; id += wcslen(id) + 1) all += Upper(id) + L" ";
        return all;
    }
    return type == REG_SZ ? std::wstring(value) : std::wstring();
}

// What the device itself says it is, where the bus reports it (Windows 7 and later).
std::wstring BusReportedDescription(HDEVINFO set, SP_DEVINFO_DATA& device) {
    wchar_t value[512] = {};
    DEVPROPTYPE type = 0;
    if (!::SetupDiGetDevicePropertyW(set, &device, &DEVPKEY_Device_BusReportedDeviceDesc, &type,
                                     reinterpret_cast<BYTE*>(value), sizeof value - sizeof(wchar_t),
                                     nullptr, 0) ||
        type != DEVPROP_TYPE_STRING)
        return {};
    return value;
}

// Four lower-case hex digits after marker ("VID_", "PID_") in a device id; empty without.
std::string IdAfter(const std::wstring& ids, const wchar_t* marker) {
    const size_t at = ids.find(marker);
    if (at == std::wstring::npos) return {};
    const std::wstring digits = ids.substr(at + wcslen(marker), 4);
    if (digits.size() != 4 ||
        !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return std::iswxdigit(c); }))
        return {};
    std::string id = Utf8FromWide(digits);
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return id;
}

std::wstring InstanceId(DEVINST instance) {
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (::CM_Get_Device_IDW(instance, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS) return {};
    return id;
}

// The USB device's serial number, from the instance id of the USB device at or above the
// port (USB\VID_0403&PID_6001\A600XYZ). Windows makes up an id with '&' in it for a
// device without a serial number, and gives each interface of a composite device its own.
std::string UsbSerialNumber(DEVINST instance) {
    for (int level = 0; level < 4; ++level) {
        const std::wstring id = InstanceId(instance);
        if (Upper(id).compare(0, 8, L"USB\\VID_") == 0 &&
            Upper(id).find(L"&MI_") == std::wstring::npos) {
            const std::wstring last = id.substr(id.rfind(L'\\') + 1);
            return last.find(L'&') == std::wstring::npos ? Utf8FromWide(last) : std::string();
        }
        DEVINST parent = 0;
        if (::CM_Get_Parent(&parent, instance, 0) != CR_SUCCESS) return {};
        instance = parent;
    }
    return {};
}

std::optional<PortInfo> DescribeDevice(HDEVINFO set, SP_DEVINFO_DATA& device) {
    const HKEY opened =
        ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (opened == INVALID_HANDLE_VALUE || opened == nullptr) return std::nullopt;
    const Key key(opened);
    const std::wstring name = StringValue(key.get(), L"PortName");
    const std::optional<PortKind> kind = KindOfName(name);
    if (!kind) return std::nullopt;
    PortInfo port;
    port.kind = *kind;
    port.devicePath = Utf8FromWide(Upper(name));
    port.friendlyName = Utf8FromWide(RegistryProperty(set, device, SPDRP_FRIENDLYNAME));
    port.manufacturer = Utf8FromWide(RegistryProperty(set, device, SPDRP_MFG));
    std::wstring product = BusReportedDescription(set, device);
    port.product =
        Utf8FromWide(product.empty() ? RegistryProperty(set, device, SPDRP_DEVICEDESC) : product);
    port.driver = Utf8FromWide(RegistryProperty(set, device, SPDRP_SERVICE));
    const std::wstring ids = RegistryProperty(set, device, SPDRP_HARDWAREID);
    port.vendorId = IdAfter(ids, L"VID_");
    port.productId = IdAfter(ids, L"PID_");
    if (port.vendorId.empty() || port.productId.empty()) port.vendorId = port.productId = "";
    if (!port.vendorId.empty()) port.serialNumber = UsbSerialNumber(device.DevInst);
    // Any user may open a port that is present; whether another program holds it only
    // opening it tells.
    port.access = PortAccess::Allowed;
    return port;
}

bool Listed(const std::vector<PortInfo>& ports, const std::string& path) {
    return std::any_of(ports.begin(), ports.end(),
                       [&](const PortInfo& port) { return port.devicePath == path; });
}

void AddDevicesOf(const GUID& guid, DWORD flags, std::vector<PortInfo>& ports) {
    const DeviceList set(::SetupDiGetClassDevsW(&guid, nullptr, nullptr, flags | DIGCF_PRESENT));
    if (set.get() == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set.get(), i, &device); ++i) {
        std::optional<PortInfo> port = DescribeDevice(set.get(), device);
        if (port && !Listed(ports, port->devicePath)) ports.push_back(std::move(*port));
    }
}

// The ports that drivers announce in the registry's device map, which holds every port
// present, also those of drivers without a device of the setup classes (and all the ports
// that Wine offers).
void AddDeviceMap(const wchar_t* keyName, std::vector<PortInfo>& ports) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
    const Key key(opened);
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[256];
        DWORD nameLength = 256;
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(key.get(), i, valueName, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;
        // Parallel ports are announced as \DosDevices\LPT1.
        std::wstring name = data;
        name = name.substr(name.rfind(L'\\') + 1);
        const std::optional<PortKind> kind = KindOfName(name);
        if (!kind || Listed(ports, Utf8FromWide(Upper(name)))) continue;
        PortInfo port;
        port.kind = *kind;
        port.devicePath = Utf8FromWide(Upper(name));
        port.access = PortAccess::Allowed;
        ports.push_back(std::move(port));
    }
}

}  // namespace

std::vector<PortInfo> ListPorts() {
    std::vector<PortInfo> ports;
    AddDevicesOf(kPortsClass, 0, ports);
    AddDevicesOf(kComPortInterface, DIGCF_DEVICEINTERFACE, ports);
    AddDeviceMap(L"HARDWARE\\DEVICEMAP\\SERIALCOMM", ports);
    AddDeviceMap(L"HARDWARE\\DEVICEMAP\\PARALLEL PORTS", ports);
    SortPorts(ports);
    return ports;
}

}  // namespace platform
