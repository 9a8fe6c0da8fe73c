/*
 * Turns the way a download ended into what the operator reads. DownloadReport gives the text of
 * the error box, or nothing for a whole run and for the outcomes it has no text for. WhyEndedEarly
 * gives the short reason kept in a run's record. Both switch on the same outcome; the box's lines
 * are separated with "\r", and its sentences share the readings count.
 */
#include "app/download_report.h"

namespace kelvatrix {
namespace {

std::string Readings(int count) {
  // The singular is used only for 1: 0 gives "0 readings", 1 gives "1 reading".
  return std::to_string(count) + (count == 1 ? " reading" : " readings");
}

// What the table holds after a download that stopped part way.
std::string Stored(int count) {
  // Zero gets its own sentence. Otherwise 3 gives "The 3 readings received are stored in savedata;
  // the rest of the run was not downloaded."
  if (count == 0) return "No reading was stored.";
  return "The " + Readings(count) + " received " + (count == 1 ? "is" : "are") +
         " stored in savedata; the rest of the run was not downloaded.";
}

}  // namespace

std::optional<std::string> DownloadReport(const DownloadEnd& end) {
  const int count = end.result.readings;
  // Begins with "\r" so it is added as a line of its own; it is empty when no write failed.
  const std::string writeNote =
      end.writeFailed ? "\rA command could not be written to the meter." : "";
  switch (end.result.outcome) {
    case DownloadOutcome::EndMarker:
      // An end marker after readings means the whole run arrived, so there is no box. With zero
      // readings, the meter's run was empty.
      if (count > 0) return std::nullopt;
      return "The meter holds no readings: it sent the end of its run at once.\rThe table is "
             "empty.";
    case DownloadOutcome::NotAcknowledged:
      return "The meter did not answer the download's handshake: nothing was downloaded, and the "
             "table keeps "
             "its rows.\rCheck that the meter is switched on and not busy with a test." +
             writeNote;
    case DownloadOutcome::NoReply:
      // An unplugged meter is told apart from a silent one, and the write note is added only when
      // the meter is still there.
      if (!end.meterStillThere) {
        return "The meter was disconnected during the download, after " + Readings(count) + ".\r" +
               Stored(count);
      }
      return "The meter stopped answering after " + Readings(count) + ".\r" + Stored(count) +
             writeNote;
    case DownloadOutcome::ShortReply:
      return "A reply of the meter was too short to hold a reading: the download stopped after " +
             Readings(count) + ".\r" + Stored(count);
    case DownloadOutcome::DatabaseLocked:
      return "Another program kept the database locked for more than 30 seconds: the download "
             "stopped after " +
             Readings(count) + ".\r" + Stored(count);
    case DownloadOutcome::DatabaseFailed:
      return "The database refused a reading (" + end.databaseError + "): the download stopped after " +
             Readings(count) + ".\r" + Stored(count);
    // These outcomes have no text here and end in nothing.
    case DownloadOutcome::NoMeter:
    case DownloadOutcome::AlreadyRunning:
    case DownloadOutcome::NoAccess:
    case DownloadOutcome::Stopped:
    case DownloadOutcome::NoDatabase:
    case DownloadOutcome::RunWaiting:
      break;
  }
  return std::nullopt;
}

std::string WhyEndedEarly(const DownloadEnd& end) {
  switch (end.result.outcome) {
    case DownloadOutcome::NoReply:
      return end.meterStillThere ? "the meter stopped answering" : "the meter was disconnected";
    case DownloadOutcome::ShortReply: return "a reply of the meter was too short to hold a reading";
    case DownloadOutcome::DatabaseLocked: return "another program kept the database locked";
    case DownloadOutcome::DatabaseFailed: return "the database refused a reading";
    // Stopped has a reason here, although DownloadReport gives no box for it.
    case DownloadOutcome::Stopped: return "the window was closed";
    // Whole runs and downloads that never began give an empty reason.
    case DownloadOutcome::EndMarker:
    case DownloadOutcome::NotAcknowledged:
    case DownloadOutcome::NoMeter:
    case DownloadOutcome::AlreadyRunning:
    case DownloadOutcome::NoAccess:
    case DownloadOutcome::NoDatabase:
    case DownloadOutcome::RunWaiting:
      break;
  }
  return {};
}

}  // namespace kelvatrix
