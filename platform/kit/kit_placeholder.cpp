// placeholder until the kit lands
namespace yx::kit {}
