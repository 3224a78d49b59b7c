// The page's downloads (the dues as a calendar or a spreadsheet). A plain
// link would need the session token, which the page never sends, so a click
// asks for the file on the page's socket and saves what came through an
// object URL under the server's file name.
"use strict";

(() => {
  const status = document.getElementById("download-status");

  function say(text) {
    status.textContent = text;
    status.hidden = text === "";
  }

  // The file name of "attachment; filename=\"...\"", else the link's own.
  function fileName(answer, link) {
    const disposition = answer.disposition || "";
    const match = disposition.match(/filename="([^"\/\\]+)"/);
    if (match) return match[1];
    return new URL(link.href).pathname.split("/").pop();
  }

  async function download(link) {
    say("");
    if (!PhoneSession.hasKey()) {
      say(PhoneSession.noTokenText);
      return;
    }
    let answer;
    try {
      answer = await PhoneSocket.request("GET", link.getAttribute("href"));
    } catch {
      say("The phone does not answer. Is vantrel still running?");
      return;
    }
    if (answer.status < 200 || answer.status > 299) {
      say("The download failed: " + new TextDecoder().decode(answer.body).trim());
      return;
    }
    const url = URL.createObjectURL(new Blob([answer.body], { type: answer.type }));
    const save = document.createElement("a");
    save.href = url;
    save.download = fileName(answer, link);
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
