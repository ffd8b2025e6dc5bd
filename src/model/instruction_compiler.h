// Compiling the stored instruction set into its immutable program.
#ifndef KALVORIN_MODEL_INSTRUCTION_COMPILER_H_
#define KALVORIN_MODEL_INSTRUCTION_COMPILER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/instruction_program.h"
#include "model/model_interface.h"

namespace kalvorin {

// Length of the instruction text returned with a failure.
inline constexpr std::size_t kInstructionBufferLength = 180;

// Line I (from 0) of the stored instruction set.
std::string_view stored_instruction_line(const InstructionSet& set, int i);

// Compiles the instruction set of MIO against the NDEP observation names
// OBSNAM. Never fails and sets no message: a bad item becomes an item that
// reports itself when reached.
std::shared_ptr<const InstructionProgram> compile_instructions(
    const ModelInterfaceTable& mio, const std::vector<std::string>& obsnam, int ndep);

}  // namespace kalvorin

#endif  // KALVORIN_MODEL_INSTRUCTION_COMPILER_H_
