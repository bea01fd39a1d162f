#include "cli/packages/kms/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/kms/v1/asymmetric_crypto_service.pb.h"
#include "quorix/kms/v1/asymmetric_key_service.pb.h"
#include "quorix/kms/v1/symmetric_crypto_service.pb.h"
#include "quorix/kms/v1/symmetric_key_service.pb.h"
#include "vosdk/services/quorix/kms/v1/services.h"

namespace quorix::cli::generated::kms::v1 {

namespace {

namespace pb = ::quorix::kms::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: flag names without the request's top-level `metadata` and `spec`; a required mark
// only where every enclosing field is required too; an ID argument wherever the request
// has an `--id` (rotate, update-deletion-delay and undelete beside get, update and
// delete); the resource an operation names read also when it is scheduled for deletion,
// since a changed deletion delay leaves it so, and the finished operation shown by
// `operation wait` when that resource is gone; plaintexts, ciphertexts, hashes and the
// additional data also from files or standard input. Style: the help printer's blocks and
// types, a heading's comment from its field else its message, the schema's tags required
// first.
constexpr engine::PackageProfile kProfile{
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .fetch_scheduled = engine::ScheduledForDeletion::kShown,
    .secret_flag_sources = engine::SecretFlagSources::kValueOrFile,
    .gone_resource = engine::GoneResource::kPrintsOperation,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .list_heading = engine::HelpListHeading::kElementComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks},
};

constexpr MethodRecipe kAsymmetricCryptoMethods[] = {
    {.method = "SignHash",
     .example = "**Sign a hash**\n"
                "```\n"
                "quorix kms asymmetric-crypto sign-hash \\\n"
                "  --key-id <key_ID> \\\n"
                "  --hash <hash>\n"
                "```\n"
                "\n"
                "**Sign a hash and save the signature to a file**\n"
                "```\n"
                "quorix kms asymmetric-crypto sign-hash \\\n"
                "  --key-id \"$KEY_ID\" \\\n"
                "  --hash \"$HASH_B64\" \\\n"
                "  --format jsonpath='{.signature}' > signature.b64\n"
                "```"},
    {.method = "GetPublicKey",
     .example = "**Get an asymmetric public key**\n"
                "```\n"
                "quorix kms asymmetric-crypto get-public-key \\\n"
                "  --key-id <key_ID>\n"
                "```\n"
                "\n"
                "**Save an asymmetric public key to a file**\n"
                "```\n"
                "quorix kms asymmetric-crypto get-public-key \\\n"
                "  --key-id \"$KEY_ID\" \\\n"
                "  --format jsonpath='{.public_key}' > public_key.pem\n"
                "```"},
    {.method = "Decrypt",
     .example = "**Decrypt ciphertext with an asymmetric key**\n"
                "```\n"
                "quorix kms asymmetric-crypto decrypt \\\n"
                "  --key-id <key_ID> \\\n"
                "  --ciphertext <ciphertext>\n"
                "```"},
};

constexpr MethodRecipe kAsymmetricKeyMethods[] = {
    {.method = "Create",
     .example = "**Create an asymmetric key**\n"
                "```\n"
                "quorix kms asymmetric-key create \\\n"
                "  --name <key_name> \\\n"
                "  --description \"<key_description>\" \\\n"
                "  --algorithm <asymmetric_key_algorithm>\n"
                "```\n"
                "\n"
                "**Create an asymmetric key and save its ID**\n"
                "```\n"
                "export KEY_ID=$(quorix kms asymmetric-key create \\\n"
                "  --name my-asymmetric-key \\\n"
                "  --algorithm ecdsa_nist_p256_sha_256 \\\n"
                "  --format jsonpath='{.metadata.id}')\n"
                "```"},
    {.method = "Update",
     .example = "**Rename and describe an asymmetric key**\n"
                "```\n"
                "quorix kms asymmetric-key update \\\n"
                "   --id <asymmetric_key_ID> \\\n"
                "   --name <new_key_name> \\\n"
                "   --description \"<new_key_description>\"\n"
                "```"},
    {.method = "List",
     .example = "**List asymmetric keys**\n"
                "```\n"
                "quorix kms asymmetric-key list\n"
                "```\n"
                "\n"
                "**List asymmetric keys including those scheduled for deletion**\n"
                "```\n"
                "quorix kms asymmetric-key list --show-scheduled-for-deletion\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete an asymmetric key**\n"
                "```\n"
                "quorix kms asymmetric-key delete --id kmsasymkey-e0***\n"
                "```"},
    {.method = "Undelete",
     .example = "**Restore and rename an asymmetric key**\n"
                "```\n"
                "quorix kms asymmetric-key undelete --id kmsasymkey-e0*** --name <new_key_name>\n"
                "```"},
};

constexpr MethodRecipe kSymmetricCryptoMethods[] = {
    {.method = "Encrypt",
     .example = "**Encrypt plaintext with additional authenticated data**\n"
                "```\n"
                "quorix kms symmetric-crypto encrypt \\\n"
                "  --key-id <key_ID> \\\n"
                "  --plaintext <plaintext_Base64> \\\n"
                "  --aad-context <AAD_context_Base64>\n"
                "```\n"
                "\n"
                "**Encrypt plaintext with a symmetric key**\n"
                "```\n"
                "quorix kms symmetric-crypto encrypt \\\n"
                "  --key-id \"$KEY_ID\" \\\n"
                "  --plaintext SGVsbG8gd29ybGQ=\n"
                "```\n"
                "\n"
                "**Encrypt a file without its content in the command line**\n"
                "```\n"
                "quorix kms symmetric-crypto encrypt \\\n"
                "  --key-id \"$KEY_ID\" \\\n"
                "  --plaintext-file <path/to/file> \\\n"
                "  --format jsonpath='{.ciphertext}' > ciphertext.b64\n"
                "```"},
    {.method = "Decrypt",
     .example = "**Decrypt ciphertext with a symmetric key**\n"
                "```\n"
                "quorix kms symmetric-crypto decrypt \\\n"
                "  --key-id \"$KEY_ID\" \\\n"
                "  --ciphertext <ciphertext>\n"
                "```\n"
                "\n"
                "**Decrypt ciphertext with additional authenticated data**\n"
                "```\n"
                "quorix kms symmetric-crypto decrypt \\\n"
                "  --key-id <key_ID> \\\n"
                "  --ciphertext <ciphertext> \\\n"
                "  --aad-context <AAD_context_Base64>\n"
                "```"},
    {.method = "GenerateDataKey",
     .example = "**Generate a data key**\n"
                "```\n"
                "quorix kms symmetric-crypto generate-data-key \\\n"
                "  --key-id <key_ID> \\\n"
                "  --data-key-spec aes_256 \\\n"
                "  --aad-context <AAD_context_Base64>\n"
                "```"},
};

constexpr MethodRecipe kSymmetricKeyMethods[] = {
    {.method = "Create",
     .example = "**Create a rotating symmetric key**\n"
                "```\n"
                "quorix kms symmetric-key create \\\n"
                "  --name <key_name> \\\n"
                "  --description \"<key_description>\" \\\n"
                "  --algorithm aes_256 \\\n"
                "  --rotation-period <period>\n"
                "```\n"
                "\n"
                "**Create a symmetric key and save its ID**\n"
                "```\n"
                "export KEY_ID=$(quorix kms symmetric-key create \\\n"
                "  --name my-symmetric-key \\\n"
                "  --algorithm aes_256 \\\n"
                "  --format jsonpath='{.metadata.id}')\n"
                "```"},
    {.method = "Update",
     .example = "**Update a symmetric key and its rotation period**\n"
                "```\n"
                "quorix kms symmetric-key update \\\n"
                "   --id <symmetric_key_ID> \\\n"
                "   --name <new_key_name> \\\n"
                "   --description \"<new_key_description>\" \\\n"
                "   --rotation-period <new_period>\n"
                "```"},
    {.method = "Rotate",
     .example = "**Rotate a symmetric key**\n"
                "```\n"
                "quorix kms symmetric-key rotate <key_ID>\n"
                "```"},
    {.method = "List",
     .example = "**List symmetric keys**\n"
                "```\n"
                "quorix kms symmetric-key list\n"
                "```\n"
                "\n"
                "**List symmetric keys including those scheduled for deletion**\n"
                "```\n"
                "quorix kms symmetric-key list --show-scheduled-for-deletion\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a symmetric key**\n"
                "```\n"
                "quorix kms symmetric-key delete --id kmssymkey-e0***\n"
                "```"},
    {.method = "Undelete",
     .example = "**Restore and rename a symmetric key**\n"
                "```\n"
                "quorix kms symmetric-key undelete --id kmssymkey-e0*** --name <new_key_name>\n"
                "```"},
};

// In attachment order.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.kms.v1.AsymmetricCryptoService",
     .anchor = &pb::AsymmetricSignHashRequest::descriptor,
     .methods = kAsymmetricCryptoMethods},
    {.service = "quorix.kms.v1.AsymmetricKeyService",
     .anchor = &pb::GetAsymmetricKeyRequest::descriptor,
     .methods = kAsymmetricKeyMethods,
     .export_name = "kms_v1_asymmetric_key"},
    {.service = "quorix.kms.v1.SymmetricCryptoService",
     .anchor = &pb::SymmetricEncryptRequest::descriptor,
     .methods = kSymmetricCryptoMethods},
    {.service = "quorix.kms.v1.SymmetricKeyService",
     .anchor = &pb::GetSymmetricKeyRequest::descriptor,
     .methods = kSymmetricKeyMethods,
     .export_name = "kms_v1_symmetric_key"},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::kms::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::kms::v1
