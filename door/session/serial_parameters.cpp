#include "door/session/serial_parameters.h"

#include <cctype>

#include "common/text_ops.h"

namespace korva::door {
namespace {

bool contains(const std::string& s, const char* sub) { return s.find(sub) != std::string::npos; }

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void selectSerialParameters(Session& s, const std::string& pcbValue) {
  s.fossilMode = contains(s.hostPortText, "PORT");
  s.flowControl = s.hostNoFlowControl != 0 ? 0 : 2;
  std::string baseText = s.hostBaseText;
  int32_t irq = s.hostIrq;

  const std::string pcb = upperCase(pcbValue);
  if (!pcb.empty()) {
    if (contains(pcb, "/COM")) s.fossilMode = false;
    if (contains(pcb, "/PORT") || contains(pcb, "/OS")) s.fossilMode = true;
    const size_t base = pcb.find("/BASE:");
    if (base != std::string::npos) {
      size_t from = base + 6;
      // A leading zero of a four-digit address is skipped.
      if (from < pcb.size() && pcb[from] == '0') ++from;
      baseText = pcb.substr(from, 3);
    }
    const size_t irqAt = pcb.find("/IRQ:");
    if (irqAt != std::string::npos) {
      size_t end = irqAt + 5;
      while (end < pcb.size() && end < irqAt + 7 && isDigit(pcb[end])) ++end;
      if (end > irqAt + 5) irq = decimalValue(pcb.substr(irqAt + 5, end - irqAt - 5));
    }
  }

  s.portArgument = s.comPort;
  if (!s.fossilMode && s.comPort >= 3) {
    int32_t address = 0;
    if (!parseRadix(trim(baseText), 16, address)) address = 0;
    s.portArgument = address;
    s.irqArgument = irq;
  }
  if (s.localSession) {
    s.portArgument = 0;
    s.irqArgument = 0;
    s.displayOn = -1;
  }
}

}  // namespace korva::door
