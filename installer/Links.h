#pragma once

// Every address the installer opens, in one place.
namespace Links
{
    const char* const productPage = "https://www.orvane.example/collections/software/products/ov517-lumbra";
    const char* const manual = "https://manuals.orvane.example/manuals/Lumbra_Manual.pdf";
    const char* const community = "https://invite.chat.example/orvane";
    const char* const supportEmail = "support@orvane.example";
}
