// Runs the real glyphtrek binary the way QA does, for every test that plays a
// scripted game: the game runs in a work folder (relative paths on its command
// line and in its script are taken from there), and its exit code, its dump
// lines, its standard output and its log (standard error) come back. Both
// outputs are also kept in the work folder, so a failing test leaves them to
// read.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gt_testing {

struct HeadlessRun {
  int exitCode = -1;
  std::vector<nlohmann::json> dumps;  // one per `dump` line, in order
  std::string output;                 // standard output
  std::string log;                    // standard error: every log line of the run
};

// Runs `program ARGS` in `workDir` (a program's name is looked up in PATH).
// `env` is put in front of the command (for example "GLYPHTREK_ASSETS='...'"
// or "env -u DISPLAY LANG=es_ES.UTF-8").
inline HeadlessRun RunProgram(const std::filesystem::path& program, const std::filesystem::path& workDir,
                              const std::string& args, const std::string& env = "") {
  const std::filesystem::path errFile = workDir / "stderr.txt";
  std::string command = "cd '" + workDir.string() + "' && ";
  if (!env.empty()) command += env + " ";
  command += "'" + program.string() + "' " + args + " 2>'" + errFile.string() + "'";
  HeadlessRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[65536];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ofstream(workDir / "stdout.txt") << run.output;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.front() == '{') run.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  std::ifstream err(errFile);
  std::stringstream e;
  e << err.rdbuf();
  run.log = e.str();
  return run;
}

// Runs the build's own `glyphtrek ARGS` in `workDir` (see RunProgram).
inline HeadlessRun RunGame(const std::filesystem::path& workDir, const std::string& args,
                           const std::string& env = "") {
  return RunProgram(std::filesystem::path(GT_BUILD_DIR) / "glyphtrek", workDir, args, env);
}

// Plays `script` headless on `dataDir` with a fixed seed; the script is
// written into the work folder first. `extraArgs` go after the game's own
// arguments (for example "--start-level 2").
inline HeadlessRun RunHeadless(const std::filesystem::path& workDir, const std::filesystem::path& dataDir,
                               const std::string& script, const std::string& env = "", int seed = 7,
                               const std::string& extraArgs = "") {
  const std::filesystem::path file = workDir / "script.txt";
  std::ofstream(file) << script;
  return RunGame(workDir,
                 "--headless --data-dir '" + dataDir.string() + "' --seed " + std::to_string(seed) + " --script '" +
                     file.string() + "' " + extraArgs,
                 env);
}

}  // namespace gt_testing
