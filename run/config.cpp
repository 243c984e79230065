#include "run/config.h"

RunConfig ReadConfiguration(TextInput& input) {
  input.OpenTextForInput(1, "BSWP.CFG", Site::kConfigOpen);
  RunConfig config;
  config.TemplateDir = input.ReadItem(1, Site::kConfigRead1);
  config.QuietPreCommand = input.ReadItem(1, Site::kConfigRead2);
  config.PreCommand = input.ReadItem(1, Site::kConfigRead3);
  config.CleanCommand = input.ReadItem(1, Site::kConfigRead4);
  input.Close(1, Site::kConfigClose);
  return config;
}
