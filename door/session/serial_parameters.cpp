/*
 * Chooses how to reach the caller's line: the host's configuration gives the starting values, the
 * PCB switches override them, and a local session finally clears port and interrupt.
 */
#include "door/session/serial_parameters.h"

#include <cctype>

#include "common/text_ops.h"

namespace korva::door {
namespace {

bool contains(const std::string& s, const char* sub) { return s.find(sub) != std::string::npos; }

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

SerialParameters selectSerialParameters(const HostConfig& host, int comPort, bool localSession,
                                        const std::string& pcbValue) {
  SerialParameters serial;
  serial.fossil = contains(host.portText, "PORT");
  serial.flowControl = host.noFlowControl != 0 ? kNoFlowControl : kHardwareFlowControl;
  std::string baseText = host.highPortBaseText;
  int32_t irq = host.highPortIrq;

  const std::string pcb = upperCase(pcbValue);
  if (!pcb.empty()) {
    if (contains(pcb, "/COM")) serial.fossil = false;
    // Tested after /COM, so FOSSIL wins when both are given.
    if (contains(pcb, "/PORT") || contains(pcb, "/OS")) serial.fossil = true;
    const size_t base = pcb.find("/BASE:");
    if (base != std::string::npos) {
      size_t from = base + 6;
      // A leading zero of a four-digit address is skipped.
      if (from < pcb.size() && pcb[from] == '0') ++from;
      // Three hex digits are taken: "/BASE:03E8" gives "3E8", later parsed as 1000.
      baseText = pcb.substr(from, 3);
    }
    const size_t irqAt = pcb.find("/IRQ:");
    if (irqAt != std::string::npos) {
      size_t end = irqAt + 5;
      while (end < pcb.size() && end < irqAt + 7 && isDigit(pcb[end])) ++end;
      // At most two digits count; with none, the configured interrupt stays.
      if (end > irqAt + 5) irq = decimalValue(pcb.substr(irqAt + 5, end - irqAt - 5));
    }
  }

  serial.port = comPort;
  // Only direct access from COM3 up needs an address and interrupt; otherwise port stays the COM
  // number and irq 0.
  if (!serial.fossil && comPort >= 3) {
    int32_t address = 0;
    if (!parseRadix(trim(baseText), 16, address)) address = 0;
    serial.port = address;
    serial.irq = irq;
  }
  if (localSession) {
    serial.port = 0;
    serial.irq = 0;
  }
  return serial;
}

}  // namespace korva::door
