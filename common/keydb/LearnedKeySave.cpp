/*
 * Saves a learned key set. It loads the catalogue from the database folder and adds a user box for
 * the model name. It then rewrites the catalogue and writes the keys to the file name that
 * AddUserBox returned, in the same folder. An empty folder, an unloadable catalogue or a catalogue
 * without brands ends the save early with outcome NoCatalogue.
 */
#include "common/keydb/LearnedKeySave.h"

#include "common/keydb/Catalogue.h"
#include "common/keydb/KeyFile.h"
#include "platform/paths/PathJoin.h"

namespace quorvane::keydb {

LearnedKeySave SaveLearnedKeys(std::string_view databaseFolder, std::string_view modelName,
                               CRemoteKeyList& learned, const LearnedKeySaveTexts& texts) {
  LearnedKeySave result;
  if (databaseFolder.empty()) {
    result.message = "no database folder";
    return result;
  }
  const std::string cataloguePath = platform::JoinPath(databaseFolder, kCatalogueFileName);
  auto catalogue = LoadCatalogue(cataloguePath);
  if (!catalogue) {
    result.message = catalogue.error().message;
    return result;
  }
  if (catalogue->brands.empty()) {
    result.message = cataloguePath + ": the catalogue has no brand";
    return result;
  }

  const std::string fileName = AddUserBox(*catalogue, texts.userBrand, texts.notListed, modelName);
  // A failed catalogue rewrite only fills catalogueMessage; the key file is still written, so the
  // outcome can be Saved with a stale catalogue.
  if (platform::Status saved = SaveCatalogue(*catalogue, cataloguePath); !saved) {
    result.catalogueMessage = saved.error().message;
  }

  const std::string keyFile = platform::JoinPath(databaseFolder, fileName);
  const KeyFileWrite written = WriteKeyFile(keyFile, learned);
  switch (written.outcome) {
    case KeyFileWriteOutcome::NotCreated:
      result.outcome = LearnedKeySaveOutcome::KeyFileNotCreated;
      result.message = written.message;
      return result;
    case KeyFileWriteOutcome::Written:
      result.outcome = LearnedKeySaveOutcome::Saved;
      break;
  }
  result.modelFile = keyFile;
  // The list is emptied only after a successful write, so a failed save leaves the keys in place
  // for another try.
  learned.Clear();
  return result;
}

}  // namespace quorvane::keydb
