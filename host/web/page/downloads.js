// The page's downloads (the dues as a calendar or a spreadsheet). A plain
// link cannot carry the session token, so a click fetches the file with it
// and saves what came through an object URL under the server's file name.
"use strict";

(() => {
  const status = document.getElementById("download-status");

  function say(text) {
    status.textContent = text;
    status.hidden = text === "";
  }

  // The file name of "attachment; filename=\"...\"", else the link's own.
  function fileName(response, link) {
    const disposition = response.headers.get("Content-Disposition") || "";
    const match = disposition.match(/filename="([^"\/\\]+)"/);
    if (match) return match[1];
    return new URL(link.href).pathname.split("/").pop();
  }

  async function download(link) {
    say("");
    let response;
    try {
      response = await PhoneSession.fetch(link.getAttribute("href"));
    } catch {
      say("The phone does not answer. Is vantrel still running?");
      return;
    }
    if (PhoneSession.refused(response)) {
      say(PhoneSession.hasToken() ? PhoneSession.staleText : PhoneSession.noTokenText);
      return;
    }
    if (!response.ok) {
      say("The download failed: " + (await response.text()).trim());
      return;
    }
    const url = URL.createObjectURL(await response.blob());
    const save = document.createElement("a");
    save.href = url;
    save.download = fileName(response, link);
    save.hidden = true;
    document.body.append(save);
    save.click();
    save.remove();
    // The browser has taken the file once the click is handled; a minute
    // is ample for a slow disk.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // What a refusal said no longer holds once the page is given a token.
  document.addEventListener("phonetoken", () => say(""));

  for (const link of document.querySelectorAll("a[data-download]")) {
    link.addEventListener("click", (event) => {
      event.preventDefault();
      download(link);
    });
  }
})();
