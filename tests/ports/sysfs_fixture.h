// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/sysfs_ports.h"
#include "support/temp_dir.h"

namespace ports_testing {

// A small sysfs and /dev as a machine with a USB serial adapter, a USB modem, a UART, a
// ttyS line without hardware, a virtual terminal, a parallel port and a USB printer adapter
// lays them out.
class SysfsFixture {
  public:
    // Builds the whole tree, so a test can use the roots at once and then remove or chmod single
    // nodes.
    SysfsFixture();

    // The paths are usable only while the fixture lives, because both trees lie in its temporary
    // directory.
    platform::PortRoots Roots() const { return {sys_.string(), dev_.string()}; }
    // Only joins the path and does not check that a node is there: lp0 has none. The name may
    // contain a directory, as in usb/lp1.
    std::string DevNode(const std::string& name) const { return (dev_ / name).string(); }
    // The directory that holds both trees.
    std::string Base() const { return dir_.Path().string(); }

  private:
    std::filesystem::path Device(const std::string& path) const;
    void Attribute(const std::filesystem::path& dir, const std::string& name,
                   const std::string& value) const;
    void Link(const std::filesystem::path& link, const std::filesystem::path& target) const;
    void Driver(const std::filesystem::path& device, const std::string& bus,
                const std::string& driver) const;
    void UsbDevice(const std::filesystem::path& dir, const std::string& vendor,
                   const std::string& product, const std::string& manufacturer,
                   const std::string& productName, const std::string& serial) const;
    void ClassDevice(const std::string& subsystem, const std::filesystem::path& dir,
                     const std::string& devName, bool withDeviceLink) const;
    void Node(const std::string& name) const;

    // Must stay the first member: members are initialized in order of declaration, and the two
    // paths below are built from this directory.
    testing_support::TempDir dir_;
    std::filesystem::path sys_;
    std::filesystem::path dev_;
};

inline SysfsFixture::SysfsFixture() : sys_(dir_.Path() / "sys"), dev_(dir_.Path() / "dev") {
    const auto usb = Device("devices/pci0000:00/0000:00:14.0/usb1");

    UsbDevice(usb / "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3");
    // Both the USB interface and the usb-serial device below it get a driver link, so a search
    // upwards from the tty meets ftdi_sio first and the generic usb driver only at the device.
    Driver(usb / "1-2/1-2:1.0", "usb", "ftdi_sio");
    Driver(usb / "1-2/1-2:1.0/ttyUSB0", "usb-serial", "ftdi_sio");
    ClassDevice("tty", usb / "1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0", "ttyUSB0", true);

    // An empty product name here, and an empty serial number for the printer adapter below, leave
    // those attribute files out altogether.
    UsbDevice(usb / "1-3", "2341", "0043", "Arduino (www.arduino.cc)", "", "75830333");
    Driver(usb / "1-3/1-3:1.0", "usb", "cdc_acm");
    ClassDevice("tty", usb / "1-3/1-3:1.0/tty/ttyACM0", "ttyACM0", true);

    UsbDevice(usb / "1-4", "067b", "2305", "Prolific Technology Inc.", "IEEE-1284 Controller", "");
    Driver(usb / "1-4/1-4:1.0", "usb", "usblp");
    ClassDevice("usbmisc", usb / "1-4/1-4:1.0/usbmisc/lp1", "usb/lp1", true);
    // Shares the usbmisc class with the printer but is no port, so a reader that took every entry
    // of the class would list one too many.
    ClassDevice("usbmisc", usb / "1-4/1-4:1.1/usbmisc/hiddev0", "usb/hiddev0", true);

    // Since Linux 6.5 a UART's tty hangs below two serial-base devices of the kernel's own.
    const auto uart = Device("devices/pnp0/00:01");
    // Going up from the tty the drivers are port, ctrl and then serial. The list test expects
    // serial, so a reader must pass over the two on the serial-base bus.
    Driver(uart, "pnp", "serial");
    Driver(uart / "00:01:0", "serial-base", "ctrl");
    Driver(uart / "00:01:0/00:01:0.0", "serial-base", "port");
    ClassDevice("tty", uart / "00:01:0/00:01:0.0/tty/ttyS0", "ttyS0", true);
    // The type attribute is what sets this line apart from ttyS1 below, which has 0 and is
    // expected to be left out although it has a node and a driver.
    Attribute(uart / "00:01:0/00:01:0.0/tty/ttyS0", "type", "4");

    const auto noUart = Device("devices/platform/serial8250");
    Driver(noUart, "platform", "serial8250");
    ClassDevice("tty", noUart / "tty/ttyS1", "ttyS1", true);
    Attribute(noUart / "tty/ttyS1", "type", "0");

    // A virtual terminal has no device link, as no hardware stands behind it.
    ClassDevice("tty", Device("devices/virtual/tty/tty0"), "tty0", false);

    const auto parport = Device("devices/pnp0/00:02");
    Driver(parport, "pnp", "parport_pc");
    // The parport0 directory gets no driver link of its own; parport_pc is found one level further
    // up.
    ClassDevice("printer", parport / "parport0/printer/lp0", "lp0", true);

    // lp0 is left out on purpose of the list test, which expects it to be reported without a node.
    for (const char* name : {"ttyUSB0", "ttyACM0", "ttyS0", "ttyS1", "tty0", "usb/lp1"}) Node(name);
    std::filesystem::create_directories(dev_ / "serial/by-id");
    // Two levels up from serial/by-id is the dev root, so the link resolves inside the fixture and
    // not in the machine's /dev.
    std::filesystem::create_symlink(
        "../../ttyUSB0", dev_ / "serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
}

inline std::filesystem::path SysfsFixture::Device(const std::string& path) const {
    std::filesystem::create_directories(sys_ / path);
    return sys_ / path;
}

inline void SysfsFixture::Attribute(const std::filesystem::path& dir, const std::string& name,
                                    const std::string& value) const {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the value is on disk before the
    // next step. The value ends in a newline, which a reader has to strip.
    std::ofstream(dir / name) << value << "\n";
}

// Relative, as the kernel makes them.
inline void SysfsFixture::Link(const std::filesystem::path& link,
                               const std::filesystem::path& target) const {
    std::filesystem::create_directories(link.parent_path());
    // Creates bus and driver directories that nothing else makes, and does nothing for a target
    // that already exists.
    std::filesystem::create_directories(target);
    // For class/printer/lp0 the stored target is ../../devices/pnp0/00:02/parport0/printer/lp0.
    // Making the same link twice throws, so each device may get its driver only once.
    std::filesystem::create_directory_symlink(std::filesystem::relative(target, link.parent_path()),
                                              link);
}

inline void SysfsFixture::Driver(const std::filesystem::path& device, const std::string& bus,
                                 const std::string& driver) const {
    Link(device / "subsystem", sys_ / "bus" / bus);
    Link(device / "driver", sys_ / "bus" / bus / "drivers" / driver);
}

inline void SysfsFixture::UsbDevice(const std::filesystem::path& dir, const std::string& vendor,
                                    const std::string& product, const std::string& manufacturer,
                                    const std::string& productName,
                                    const std::string& serial) const {
    Driver(dir, "usb", "usb");
    Attribute(dir, "idVendor", vendor);
    Attribute(dir, "idProduct", product);
    Attribute(dir, "manufacturer", manufacturer);
    // An empty string means that the attribute file is missing, not that it is there and blank.
    if (!productName.empty()) Attribute(dir, "product", productName);
    if (!serial.empty()) Attribute(dir, "serial", serial);
}

inline void SysfsFixture::ClassDevice(const std::string& subsystem,
                                      const std::filesystem::path& dir, const std::string& devName,
                                      bool withDeviceLink) const {
    // DEVNAME is relative to the dev root and can differ from the entry's own name: the entry lp1
    // has the node usb/lp1.
    Attribute(dir, "uevent", "MAJOR=1\nMINOR=1\nDEVNAME=" + devName);
    // Two levels up skips the entry and its class directory: from 1-3:1.0/tty/ttyACM0 the link
    // leads to 1-3:1.0.
    if (withDeviceLink) Link(dir / "device", dir.parent_path().parent_path());
    Link(sys_ / "class" / subsystem / dir.filename(), dir);
}

inline void SysfsFixture::Node(const std::string& name) const {
    std::filesystem::create_directories((dev_ / name).parent_path());
    // An ordinary file with one byte takes the place of the device node. Its mode is set
    // afterwards because the umask may have removed bits at creation; 0666 lets every user open
    // it.
    std::ofstream(dev_ / name).put('\0');
    ::chmod((dev_ / name).c_str(), 0666);
}

}  // namespace ports_testing
