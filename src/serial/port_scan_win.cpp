// The registry's list of serial devices. <windows.h> stays in this file.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/utf16_win.h"
#include "serial/port_scan.h"

namespace quorvel {

ScanList EnumSerialPorts(bool withValueNames) {
    ScanList list;
    HKEY key = nullptr;
    // A missing or unreadable key gives an empty list rather than an error.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS) {
        return list;
    }
    // Enumeration ends at the first index RegEnumValueW does not report as success, so a value too
    // long for the buffers also ends the list.
    for (DWORD index = 0;; ++index) {
        wchar_t name[260];
        DWORD nameLength = 260;
        wchar_t data[130];  // 260 bytes
        DWORD dataLength = sizeof data;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, nullptr,
                          reinterpret_cast<BYTE*>(data), &dataLength) != ERROR_SUCCESS) {
            break;
        }
        // dataLength counts bytes, terminating nulls included; they are cut so that only the
        // port's name is passed on.
        size_t characters = dataLength / sizeof(wchar_t);
        while (characters > 0 && data[characters - 1] == L'\0') --characters;
        AddRegistryPort(list, Narrow(name, nameLength), Narrow(data, characters), withValueNames);
    }
    RegCloseKey(key);
    return list;
}

}  // namespace quorvel
