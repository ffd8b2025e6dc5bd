// Whole runs of kalvorin on the model command lines, the model file lists
// and the templates: their echoes at each output level, and every stop
// that an input file can reach while they are read and checked.
#include <gtest/gtest.h>

#include "e2e_util.h"

namespace kalvorin::testing {
namespace {

// Supplies the OPTIONS block for the echo test, which compares output levels. The stop tests give
// no such block and so run at VERBOSE=3, as kStartWithoutOptions shows.
std::string verbose_options(int level) {
  return "BEGIN OPTIONS\n  VERBOSE=" + std::to_string(level) + "\nEND OPTIONS\n";
}

// What every run writes before the command lines when no OPTIONS block
// is given.
const std::string kStartWithoutOptions =
    banner() +
    "\n Reading input from file: main.in\n"
    "\n No options were read\n\n"
    " VERBOSE=3 -- Warnings, notes, and selected input will be written               \n";

// One row per command follows this header: a blank, the ID in 12 columns, two blanks, the purpose
// in 12 columns, two blanks, then the command line. The rows in the tests below are spaced by hand
// to that layout.
const std::string kCommandEchoHeader =
    "\n\n ECHO MODEL COMMAND LINES:\n\n"
    " Command ID    Purpose       Command Line\n"
    " ------------  ------------  --------------------------------------------------\n";

// The warning of the block reader for a KEYWORDS block whose entries never
// start with KEYITEM.
std::string keyitem_not_found_box(const std::string& keyitem, const std::string& label) {
  // Pads TEXT to the 63 columns between the two side stars. TEXT must not be longer than that: the
  // subtraction is unsigned, so it would wrap round to a huge count of blanks. With MODOUTFILE the
  // first row has 48 characters and gets 15 blanks.
  auto row = [](const std::string& text) {
    return " *" + text + std::string(63 - text.size(), ' ') + "*\n";
  };
  // The 65 stars match a row's width: 63 columns of text and one star at each side.
  const std::string stars = " " + std::string(65, '*') + "\n";
  return "\n" + stars + row("  WARNING: Expected to find keyitem \"" + keyitem + "\"") +
         row("    in input block labeled \"" + label + "\"") +
         row("    for which blockformat = KEYWORDS (the default),") +
         row("    but keyitem \"" + keyitem + "\" was not found.") +
         row("  Is blockformat specified correctly?") + stars + "\n";
}

// Builds a problem whose input varies in spelling and layout but is valid throughout, so the same
// run can be compared at several output levels. VERBOSE is the one thing that differs between two
// calls.
Problem echo_problem(int verbose) {
  Problem p;
  p.options = verbose_options(verbose);
  // The first command has trailing blanks inside its quotes, the second an ID longer than 12
  // characters and no PURPOSE, the third a purpose in mixed case. The DERIVATIVES command is
  // accepted although no derivatives interface file is given; FORWARD&DER would stop the run in
  // that situation.
  p.commands =
      "BEGIN MODEL_COMMAND_LINES\n"
      "  COMMAND='model.sh in.dat  ' PURPOSE=forward COMMANDID=fwd\n"
      "  COMMAND=true COMMANDID=verylongidentifier\n"
      "  COMMAND=derive.sh PURPOSE=Derivatives COMMANDID=d\n"
      "END MODEL_COMMAND_LINES\n";
  // The model input files come from a file of their own, as a table.
  p.model_input_files =
      "BEGIN MODEL_INPUT_FILES FILES\n  'model files.txt'\nEND MODEL_INPUT_FILES\n";
  // Here COLUMNLABELS names the columns. The table in "model files.txt" has no labels and relies
  // on the column order, model input file first and template second.
  p.model_output_files =
      "BEGIN MODEL_OUTPUT_FILES TABLE\n  NROW=2 NCOL=3 COLUMNLABELS\n"
      "  MODOUTFILE INSTRUCTIONFILE CATEGORY\n  m.out m.ins obs\n  flows.out f.ins 0\n"
      "END MODEL_OUTPUT_FILES\n";
  // A header in capitals, a lower-case name and a space of the least width.
  p.other_files = {{"model files.txt",
                    "# the model input files\nBEGIN MODEL_INPUT_FILES TABLE\n  NROW=2 NCOL=2\n"
                    "  m.in m.tpl\n  'my model.in  ' 'my model.tpl'\nEND MODEL_INPUT_FILES\n"},
                   {"my model.tpl", "VTF ~\nrecharge ~ bB ~ ~a~\n"},
                   {"f.ins", "vif @\nl1 !o1!\n"},
                   {"flows.out", "1.5\n"}};
  // f.ins already extracts o1 from flows.out, so the instructions for m.out name no observation
  // and just advance one line.
  p.instruction_text = "vif @\nl1\n";
  return p;
}

// Runs the same problem at VERBOSE 0, 3 and 5. The command echo must be there each time, the model
// file lists from level 3 on, and the block reader's search messages at level 5.
TEST(ModelInterfaceRun, EchoesOfCommandsAndModelFilesAtEachOutputLevel) {
  // What the echo does to the input: trailing blanks of the command are dropped,
  // "verylongidentifier" is cut to "verylongiden", and a purpose that was left out appears as
  // FORWARD, while a given purpose keeps its own case.
  const std::string commands = kCommandEchoHeader +
                               " fwd           forward       model.sh in.dat\n"
                               " verylongiden  FORWARD       true\n"
                               " d             Derivatives   derive.sh\n";
  const std::string input_files =
      "\n\n MODEL-INPUT AND CORRESPONDING TEMPLATE FILES:\n\n"
      " Model-input file: m.in   Template file: m.tpl\n"
      " Model-input file: my model.in   Template file: my model.tpl\n";
  // Categories are shown in capitals and padded to six columns, so "obs" becomes "OBS" with three
  // blanks. Both OBS and 0 are accepted.
  const std::string output_files =
      "\n\n MODEL-OUTPUT AND CORRESPONDING INSTRUCTION FILES:\n\n"
      " Model-output file: m.out   Instruction file: m.ins   Category: OBS   \n"
      " Model-output file: flows.out   Instruction file: f.ins   Category: 0     \n";
  // The two expected strings are matched separately, because the parameter information stands
  // between the command echo and the model file lists.
  struct Case {
    int verbose;
    std::string after_commands;        // what follows the last command row
    std::string expected_model_files;  // empty: no echo of the model files
  };
  // At levels 3 and 5 the expected text runs on into the first job line, so the case also fails if
  // anything else is written between the file lists and the control loop.
  const Case cases[] = {
      {0, "\n\n PARAMETER INFORMATION:", ""},
      {3, "\n\n PARAMETER INFORMATION:",
       input_files + output_files + kFirstJobLine},
      {5, " Looking for input block \"PARAMETER_GROUPS\"",
       // The file of the FILES block is read on the first free unit from 7, its
       // comment line copied as it stands.
       " Looking for input block \"MODEL_INPUT_FILES\" on unit     9\n"
       " Looking for input block \"MODEL_INPUT_FILES\" on unit     7\n"
       "# the model input files\n\n"
       "       2 Item(s) of type MODINFILE were read from MODEL_INPUT_FILES block \n\n"
       "       2 Item(s) of type MODINFILE were read from MODEL_INPUT_FILES block \n" +
           input_files +
           " Looking for input block \"MODEL_OUTPUT_FILES\" on unit     9\n\n"
           "       2 Item(s) of type MODOUTFILE were read from MODEL_OUTPUT_FILES block \n" +
           output_files +
           // The two optional blocks of the parallel runs, looked for and absent.
           " Looking for input block \"PARALLEL_CONTROL\" on unit     9\n"
           " Looking for input block \"PARALLEL_RUNNERS\" on unit     9\n" + kFirstJobLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("VERBOSE=" + std::to_string(c.verbose));
    TempDir dir;
    ProgramRun run = run_problem(echo_problem(c.verbose));
    // Reaching the control loop is all that is asked of the run. The exit status is not checked,
    // so how the commands fare afterwards does not matter here.
    EXPECT_TRUE(reached_control_loop(run)) << run.output << run.console;
    // The command lines are echoed whatever the output level.
    EXPECT_NE(run.output.find(commands + c.after_commands), std::string::npos) << run.output;
    // An empty expectation needs its own branch: find("") succeeds at position 0 in any output and
    // would prove nothing. The headings of both lists are looked for instead and must be absent.
    if (c.expected_model_files.empty()) {
      EXPECT_EQ(run.output.find("MODEL-INPUT AND"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("MODEL-OUTPUT AND"), std::string::npos) << run.output;
    } else {
      EXPECT_NE(run.output.find(c.expected_model_files), std::string::npos) << run.output;
    }
  }
}

// These stops come early enough for KALVORIN.out to be compared as a whole rather than by its end,
// so an extra or missing message anywhere fails the case.
TEST(ModelInterfaceRun, StopsOfTheCommandLines) {
  struct Case {
    const char* name;
    std::string commands;
    std::string output_after_start;  // KALVORIN.out after the VERBOSE line
  };
  // A valid command without an ID stands between the two bad ones. It must be echoed with a blank
  // ID column and draw no error.
  const std::string two_bad =
      "BEGIN MODEL_COMMAND_LINES\n  COMMAND=true PURPOSE=backward COMMANDID=m1\n"
      "  COMMAND=true PURPOSE=forward\n  COMMAND='run it' PURPOSE=sideways COMMANDID=m3\n"
      "END MODEL_COMMAND_LINES\n";
  const std::string invalid_line2 =
      " is invalid.  Purpose must be FORWARD, DERIVATIVES, or FORWARD&DER (BAS_INI_MODELEXEC)\n";
  // In the first case checking goes on after a bad purpose, so both are reported. In the second,
  // "bad" is reported, then FORWARD&DER ends the run, so "bad2" is echoed but draws no error. In
  // the third the search for the command block runs to the end of main.in, noting each block it
  // passes, and no echo header is written.
  const Case cases[] = {
      {"every invalid purpose is reported before the stop", two_bad,
       kCommandEchoHeader +
           " m1            backward      true\n"
           "               forward       true\n"
           " m3            sideways      run it\n"
           "\n ERROR: Command purpose \"backward\" for Command ID \"m1\"\n" +
           invalid_line2 + "\n ERROR: Command purpose \"sideways\" for Command ID \"m3\"\n" +
           invalid_line2},
      {"FORWARD&DER without a derivatives interface file stops at once",
       "BEGIN MODEL_COMMAND_LINES\n  COMMAND=a PURPOSE=bad COMMANDID=m1\n"
       "  COMMAND=b PURPOSE=forward&der COMMANDID=m2\n  COMMAND=c PURPOSE=bad2\n"
       "END MODEL_COMMAND_LINES\n",
       kCommandEchoHeader +
           " m1            bad           a\n"
           " m2            forward&der   b\n"
           "               bad2          c\n"
           "\n ERROR: Command purpose \"bad\" for Command ID \"m1\"\n" +
           invalid_line2 +
           "\n ERROR: Command purpose FORWARD&DER is specified, but no Derivatives Interface\n"
           " file has been defined.\n"},
      {"the block is missing", "",
       " NOTE: Input block named \"PARAMETER_DATA\" will be ignored.\n"
       " NOTE: Input block named \"OBSERVATION_DATA\" will be ignored.\n"
       " NOTE: Input block named \"MODEL_INPUT_FILES\" will be ignored.\n"
       " NOTE: Input block named \"MODEL_OUTPUT_FILES\" will be ignored.\n"
       "\n *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for\n"
       " MODEL_COMMAND_LINES block\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Problem p;
    p.commands = c.commands;
    ProgramRun run = run_problem(p);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, kStartWithoutOptions + c.output_after_start);
    // Errors in the command lines go to KALVORIN.out alone, unlike the file list and template
    // errors below, most of which appear on the console.
    EXPECT_EQ(run.console, "");
  }
}

// Replaces one of the two file lists at a time, keeping the other at its default, so the stop can
// be traced to a single block. An empty string leaves the block out of main.in.
TEST(ModelInterfaceRun, StopsOfTheModelFileLists) {
  struct Case {
    const char* name;
    std::string input_files;
    std::string output_files;
    std::string output_tail;
    std::string console;
  };
  // Taken from a default Problem, so these cases follow any change to the defaults; inputs_echo
  // below spells out the default names and would have to be changed with them.
  const std::string good_inputs = Problem().model_input_files;
  const std::string inputs_echo =
      "\n\n MODEL-INPUT AND CORRESPONDING TEMPLATE FILES:\n\n"
      " Model-input file: m.in   Template file: m.tpl\n";
  // The first block has an entry, but without MODINFILE it does not count, and the warning box is
  // the last thing in KALVORIN.out. The output list is read after the input list has been echoed,
  // hence inputs_echo before its messages. A bad category is echoed before it is refused: "pred"
  // shows as PRED padded to six columns in the file, and without the padding on the console.
  const Case cases[] = {
      {"a model-input block without entries",
       "BEGIN MODEL_INPUT_FILES\n  TEMPLATEFILE=m.tpl\nEND MODEL_INPUT_FILES\n",
       Problem().model_output_files, keyitem_not_found_box("MODINFILE", "MODEL_INPUT_FILES"),
       " Error: No model-input files were specified.\n"},
      {"a model-output block without entries", good_inputs,
       "BEGIN MODEL_OUTPUT_FILES\nEND MODEL_OUTPUT_FILES\n",
       inputs_echo + keyitem_not_found_box("MODOUTFILE", "MODEL_OUTPUT_FILES"),
       " Error: No model-output files were specified.\n"},
      {"the model-output block is missing", good_inputs, "",
       inputs_echo + "\n *** ERROR (UTL_READBLOCK): End-of-file encountered while looking for\n"
                     " MODEL_OUTPUT_FILES block\n",
       ""},
      // A category is cut to six characters before the rule is applied.
      {"a category cut to OBSERV", good_inputs,
       "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE=m.out INSTRUCTIONFILE=m.ins CATEGORY=observation\n"
       "END MODEL_OUTPUT_FILES\n",
       " Model-output file: m.out   Instruction file: m.ins   Category: OBSERV\n",
       " Error: Model-output file \"m.out\" has invalid CATEGORY: OBSERV\n"},
      {"a category other than OBS", good_inputs,
       "BEGIN MODEL_OUTPUT_FILES\n  MODOUTFILE='out put' INSTRUCTIONFILE=m.ins CATEGORY=pred\n"
       "END MODEL_OUTPUT_FILES\n",
       " Model-output file: out put   Instruction file: m.ins   Category: PRED  \n",
       " Error: Model-output file \"out put\" has invalid CATEGORY: PRED\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Problem p;
    p.model_input_files = c.input_files;
    p.model_output_files = c.output_files;
    expect_stop(run_problem(p), c.output_tail, c.console);
  }
}

// Covers the template errors found before any model run: the header, the delimiters, the parameter
// names and the files themselves.
TEST(ModelInterfaceRun, StopsOfTheTemplateCheck) {
  struct Case {
    const char* name;
    std::string input_files;  // empty: the default block, one template m.tpl
    std::string template_text;
    std::string console;
  };
  const std::string header_message =
      " \"vtf\" header expected on first line of template file m.tpl.\n";
  // A parameter space is measured with its delimiters, so "@a@" is three wide and passes while
  // "@@" is two and fails. That line has four delimiters, so it is not reported as unbalanced.
  // Names are compared in full after the cut to 12 characters: "bbb" does not match parameter bb.
  // In the last case m.tpl serves two model input files without complaint, and the check goes on
  // to the third entry.
  const Case cases[] = {
      {"odd number of delimiters", "", "vtf @\nvalue @a   @ @bb\n",
       " Unbalanced parameter delimiters at line 2 of template file m.tpl.\n"},
      {"two adjacent delimiters", "", "vtf @\nfirst @a@\nsecond @@ @bb@\n",
       " Parameter space less than three characters wide at line 3 of file m.tpl.\n"},
      {"a space of blanks", "", "vtf @\nvalue @a @ @   @\n",
       " Blank parameter space at line 2 of file m.tpl.\n"},
      {"an unknown name, cut to 12 characters and shown in capitals", "",
       "vtf @\nvalue @abcdefghijklmnop@\n",
       " Parameter \"ABCDEFGHIJKL\" cited on line 2 of template file m.tpl has not been\n"
       "   supplied with a value.\n"},
      {"a name that is a parameter name with more after it", "", "vtf @\n@a@\n@bbb  @\n",
       " Parameter \"BBB\" cited on line 3 of template file m.tpl has not been supplied\n"
       "   with a value.\n"},
      {"header without a delimiter", "", "vtf\nvalue @a   @\n", header_message},
      {"header with the delimiter in column 4", "", "vtf@\nvalue @a   @\n", header_message},
      {"header with the delimiter in column 6", "", "vtf  @\nvalue @a   @\n", header_message},
      {"header of another file kind", "", "vif @\nvalue @a   @\n", header_message},
      {"empty template", "", "", header_message},
      {"template that does not exist",
       "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE='no such.tpl'\n"
       "END MODEL_INPUT_FILES\n",
       "", " Cannot open template file \"no such.tpl\".\n"},
      // Reading the start of a process's own memory fails after the open.
      {"template that cannot be read",
       "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=/proc/self/mem\n"
       "END MODEL_INPUT_FILES\n",
       "", " Unable to read template file /proc/self/mem.\n"},
      {"no template named", "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in\nEND MODEL_INPUT_FILES\n",
       "",
       " Error in subroutine MIO_INI_TEMPLATE: names have not been installed for all\n"
       "   template files.\n"},
      {"a blank model input file name",
       "BEGIN MODEL_INPUT_FILES\n  MODINFILE=' ' TEMPLATEFILE=m.tpl\nEND MODEL_INPUT_FILES\n",
       "vtf @\n",
       " Error in subroutine MIO_INI_TEMPLATE: names have not been installed for all\n"
       "   model input files.\n"},
      {"an error in the second template",
       "BEGIN MODEL_INPUT_FILES\n  MODINFILE=m.in TEMPLATEFILE=m.tpl\n"
       "  MODINFILE=n.in TEMPLATEFILE=m.tpl\n  MODINFILE=p.in TEMPLATEFILE=p.tpl\n"
       "END MODEL_INPUT_FILES\n",
       "vtf @\nvalue @a   @\n", " Cannot open template file p.tpl.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Problem p;
    // An empty list means the default here, but an empty template_text is passed on as it stands,
    // since an empty template is itself one of the cases.
    if (!c.input_files.empty()) p.model_input_files = c.input_files;
    p.template_text = c.template_text;
    // The expected end of KALVORIN.out is the same for all cases: templates are checked after both
    // file lists have been echoed, and the error itself goes to the console.
    expect_stop(run_problem(p), default_output_files_echo(), c.console);
  }
}

}  // namespace
}  // namespace kalvorin::testing
